vesk_add_test(convert_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_test.cpp)
vesk_add_test(convert_c_test C SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_c_test.c)

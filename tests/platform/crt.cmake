vesk_add_test(crt_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/crt_test.cpp LIBS vesk_platform)
vesk_add_test(format_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp LIBS vesk_platform)

vesk_add_test(crt_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/crt_test.cpp LIBS vesk_platform)

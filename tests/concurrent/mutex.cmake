vesk_add_test(mutex_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/mutex_test.cpp)

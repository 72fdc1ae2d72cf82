vesk_add_test(shared_count_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shared_count_test.cpp)

vesk_add_test(multiple_event_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/multiple_event_test.cpp)

vesk_add_test(classic_test INTERNAL SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/classic_sync_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classic_thread_test.cpp)

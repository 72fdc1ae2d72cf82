target_sources(vesk_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/my_mutex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/my_cond_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/my_semaphore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/my_thread.cpp)

target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/boundary.cpp)
if(WIN32)
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/entry_win32.cpp)
endif()

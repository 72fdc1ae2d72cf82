target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/multiple_event.cpp)

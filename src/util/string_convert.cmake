target_sources(vesk_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/utf8_wide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale_wide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/composite.cpp)

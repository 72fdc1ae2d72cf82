target_sources(vesk_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/trim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_bool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/to_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_string.cpp)

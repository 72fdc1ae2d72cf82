vesk_add_fuzz(parse_string SOURCES ${CMAKE_CURRENT_LIST_DIR}/parse_string.cpp)

vesk_add_fuzz(string_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/string_convert.cpp)
target_include_directories(string_convert PRIVATE ${PROJECT_SOURCE_DIR}/tests)

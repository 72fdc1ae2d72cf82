target_sources(vesk_objects PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/trim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/case.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_bool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/to_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_string.cpp)
# Trim and the case maps write their result straight into the string's storage through
# resize_and_overwrite, which the standard library offers in its newer language mode; these two
# files are built in it where the compiler has it (text_fill.h falls back otherwise).
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-std=c++2b VESK_CXX_HAS_CXX2B)
if(VESK_CXX_HAS_CXX2B)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/trim.cpp ${CMAKE_CURRENT_LIST_DIR}/case.cpp
                              PROPERTIES COMPILE_OPTIONS -std=c++2b)
endif()

vesk_add_test(string_convert_test EVERY_LEVEL SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/utf8_wide_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locale_wide_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/composite_test.cpp)
vesk_add_test(string_convert_platform_test LIBS vesk_platform SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/locale_differential_test.cpp)

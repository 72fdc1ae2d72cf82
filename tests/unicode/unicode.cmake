vesk_add_test(convert_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_test.cpp)
vesk_add_test(convert_c_test C SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_c_test.c)
# The module is C++: link with the C++ driver so sanitizer builds bring their C++ runtime parts.
set_target_properties(convert_c_test PROPERTIES LINKER_LANGUAGE CXX)

set(_vesk_dispatch_sources ${CMAKE_CURRENT_LIST_DIR}/convert_dispatch_test.cpp)
if(WIN32)
  list(APPEND _vesk_dispatch_sources ${CMAKE_CURRENT_LIST_DIR}/guarded_memory_win32.cpp)
  # The internal library also holds the module's entry routine, whose TLS callback pointer
  # clashes with the MinGW runtime's in an executable; this test links the engine's objects and
  # the platform layer directly instead.
  add_executable(convert_dispatch_test ${_vesk_dispatch_sources}
                 $<FILTER:$<TARGET_OBJECTS:vesk_objects>,EXCLUDE,entry_win32>)
  target_compile_options(convert_dispatch_test PRIVATE ${VESK_WARNINGS})
  target_compile_definitions(convert_dispatch_test PRIVATE VESK_STATIC)
  target_include_directories(convert_dispatch_test PRIVATE ${PROJECT_SOURCE_DIR}/src
                             ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(convert_dispatch_test PRIVATE vesk_platform GTest::gtest_main
                        Threads::Threads)
  add_test(NAME convert_dispatch_test COMMAND convert_dispatch_test)
  set_tests_properties(convert_dispatch_test PROPERTIES ENVIRONMENT "WINEDEBUG=-all")
else()
  list(APPEND _vesk_dispatch_sources ${CMAKE_CURRENT_LIST_DIR}/guarded_memory_posix.cpp)
  vesk_add_test(convert_dispatch_test INTERNAL SOURCES ${_vesk_dispatch_sources})
endif()

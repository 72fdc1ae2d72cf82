vesk_add_test(config_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_test.cpp)
target_compile_definitions(config_test PRIVATE
  VESK_TEST_MODULE_FILE_NAME="$<TARGET_FILE_NAME:vesk_basics>")

# The load test must not link the module: it loads and unloads it by name.
add_executable(module_load_test ${CMAKE_CURRENT_LIST_DIR}/module_load_test.cpp)
target_compile_options(module_load_test PRIVATE ${VESK_WARNINGS})
target_link_libraries(module_load_test PRIVATE GTest::gtest_main Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(module_load_test PRIVATE
  VESK_TEST_MODULE_FILE_NAME="$<TARGET_FILE_NAME:vesk_basics>"
  VESK_TEST_MODULE_PATH="$<TARGET_FILE:vesk_basics>")
add_dependencies(module_load_test vesk_basics)
add_test(NAME module_load_test COMMAND module_load_test)

if(WIN32)
  # A test-only build of the entry routine that counts the calls reaching it.
  add_library(vesk_entry_probe SHARED ${PROJECT_SOURCE_DIR}/src/module/entry_win32.cpp)
  set_target_properties(vesk_entry_probe PROPERTIES PREFIX "")
  target_sources(vesk_entry_probe PRIVATE ${CMAKE_CURRENT_LIST_DIR}/entry_probe_counts.cpp)
  target_compile_definitions(vesk_entry_probe PRIVATE VESK_ENTRY_PROBE)
  target_include_directories(vesk_entry_probe PRIVATE ${PROJECT_SOURCE_DIR}/src)
  add_dependencies(module_load_test vesk_entry_probe)
  set_tests_properties(module_load_test PROPERTIES ENVIRONMENT "WINEDEBUG=-all")
endif()

if(TARGET vesk)
  vesk_add_test(options_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
                LIBS vesk_tool_core)
  if(WIN32)
    set(_vesk_run_process ${CMAKE_CURRENT_LIST_DIR}/run_process_win32.cpp)
    set(_vesk_output_platform ${CMAKE_CURRENT_LIST_DIR}/vesk_output_win32_test.cpp)
  else()
    set(_vesk_run_process ${CMAKE_CURRENT_LIST_DIR}/run_process_posix.cpp)
    set(_vesk_output_platform ${CMAKE_CURRENT_LIST_DIR}/vesk_output_posix_test.cpp)
  endif()
  # Conversions run at every dispatch level; the file and option rules do not depend on it.
  vesk_add_test(vesk_test EVERY_LEVEL SOURCES ${CMAKE_CURRENT_LIST_DIR}/vesk_test.cpp
                ${_vesk_run_process})
  # Python's codecs and glibc's iconv as oracles: their answers are taken at build time, so the
  # Windows leg compares with them too.
  find_program(VESK_PYTHON3 python3 HINTS /usr/bin)
  find_program(VESK_ICONV iconv HINTS /usr/bin)
  if(VESK_PYTHON3 AND VESK_ICONV)
    set(_vesk_oracle ${CMAKE_CURRENT_BINARY_DIR}/oracle/vesk_oracle_cases.inc)
    add_custom_command(OUTPUT ${_vesk_oracle}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/oracle
      COMMAND ${VESK_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/oracle_cases.py ${VESK_ICONV} ${_vesk_oracle}
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/oracle_cases.py
      COMMENT "Taking the tool's expected results from Python and iconv")
    target_sources(vesk_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/vesk_oracle_test.cpp ${_vesk_oracle})
    target_include_directories(vesk_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/oracle)
  else()
    message(STATUS "vesk_test: no python3 or iconv, so the tool is not compared with them")
  endif()
  vesk_add_test(vesk_cli_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vesk_options_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/vesk_output_test.cpp ${_vesk_output_platform}
                ${_vesk_run_process})
  # The harness shares the tool's UTF-8 and UTF-16 helpers on Windows.
  target_include_directories(vesk_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/vesk)
  target_include_directories(vesk_cli_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/vesk)
  add_dependencies(vesk_test vesk)
  add_dependencies(vesk_cli_test vesk)
  # Reads the manual page that tools/CMakeLists.txt puts beside the tool.
  vesk_add_test(man_page_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/man_page_test.cpp
                ${_vesk_run_process})
  target_include_directories(man_page_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/vesk)
  add_dependencies(man_page_test vesk)
  if(NOT WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 _vesk_emulator)
    target_compile_definitions(vesk_test PRIVATE VESK_TEST_EMULATOR="${_vesk_emulator}")
    target_compile_definitions(vesk_cli_test PRIVATE VESK_TEST_EMULATOR="${_vesk_emulator}")
    target_compile_definitions(man_page_test PRIVATE VESK_TEST_EMULATOR="${_vesk_emulator}")
  endif()
endif()

vesk_add_test(thread_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_test.cpp)
# The naming notice is watched through a vectored handler. On Linux the handlers live in the
# platform layer, so the test links INTERNAL to share the library's one copy of it; on Windows
# they are the system's and the test uses the module.
if(WIN32)
  vesk_add_test(thread_name_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_name_test.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/thread_name_win32_test.cpp)
  # Under Wine: what Wine's own dispatcher read from the notices, an independent reader.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME thread_name_wine_reader_test
             COMMAND ${CMAKE_COMMAND} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                     -DPROGRAM=$<TARGET_FILE:thread_name_test>
                     -P ${PROJECT_SOURCE_DIR}/cmake/wine_reads_thread_names.cmake)
  endif()
else()
  vesk_add_test(thread_name_test INTERNAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_name_test.cpp
                                                  ${CMAKE_CURRENT_LIST_DIR}/thread_name_linux_test.cpp)
endif()

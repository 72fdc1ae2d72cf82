# One program for the kernel tests, split by object kind into several files: on the Windows leg
# every program start is a Wine process start, which costs more than the tests of a file.
vesk_add_test(kernel_test LIBS vesk_platform SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kernel_handle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_semaphore_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_thread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_interlocked_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernel_exception_test.cpp)
if(NOT WIN32)
  vesk_add_test(kernel_posix_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernel_posix_test.cpp
                LIBS vesk_platform)
endif()

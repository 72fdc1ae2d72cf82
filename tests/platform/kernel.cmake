vesk_add_test(kernel_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernel_test.cpp LIBS vesk_platform)
if(NOT WIN32)
  vesk_add_test(kernel_posix_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/kernel_posix_test.cpp
                LIBS vesk_platform)
endif()

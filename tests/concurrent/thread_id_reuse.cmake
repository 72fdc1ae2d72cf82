# Linux only: kernel thread ids are reused there while a handle is still open; the test reaches
# the platform layer's id cache, so it links the internal library.
if(NOT WIN32)
  vesk_add_test(thread_id_reuse_linux_test INTERNAL
                SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_id_reuse_linux_test.cpp)
endif()

# Thread ids and their lifetime, on both legs. The test reaches the platform layer the library
# uses (on Linux its id table), so it links the internal library.
vesk_add_test(thread_id_test INTERNAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_id_test.cpp)

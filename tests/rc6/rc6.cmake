vesk_add_test(rc6_test EVERY_LEVEL SOURCES ${CMAKE_CURRENT_LIST_DIR}/rc6_test.cpp)
# Forces each kernel against the scalar routine, so it links the internal library.
vesk_add_test(rc6_kernels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rc6_kernels_test.cpp INTERNAL)

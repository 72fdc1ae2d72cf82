vesk_add_test(rc6_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rc6_test.cpp)
# Forces each kernel against the scalar routine, so it links the internal library.
vesk_add_test(rc6_kernels_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/rc6_kernels_test.cpp INTERNAL)

if(WIN32)
  # vesk_internal also carries the module's entry routine, whose definition of the MinGW
  # runtime's TLS callback pointer clashes with the executable's own runtime at link time. Until
  # the internal library leaves that object out, this test links the same objects without it.
  add_library(vesk_rc6_internal STATIC
              $<FILTER:$<TARGET_OBJECTS:vesk_objects>,EXCLUDE,entry_win32>)
  target_include_directories(vesk_rc6_internal PUBLIC ${PROJECT_SOURCE_DIR}/include
                                                      ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(vesk_rc6_internal INTERFACE VESK_STATIC)
  target_link_libraries(vesk_rc6_internal PUBLIC vesk_platform)
  get_target_property(_vesk_rc6_libs rc6_kernels_test LINK_LIBRARIES)
  list(TRANSFORM _vesk_rc6_libs REPLACE "^vesk_internal$" vesk_rc6_internal)
  set_target_properties(rc6_kernels_test PROPERTIES LINK_LIBRARIES "${_vesk_rc6_libs}")
endif()

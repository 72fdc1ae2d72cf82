set(_vesk_kernel_sources
  ${CMAKE_CURRENT_LIST_DIR}/critical_section_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exception_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/handle_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/misc_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/semaphore_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_id.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/waitable.cpp)
target_sources(vesk_platform PRIVATE ${_vesk_kernel_sources})
# The layer's objects (virtual kernel objects, calls through start-routine pointers) would make
# UBSan's vptr and function checks pull UBSan's C++ runtime into the module, which C programs
# linked with the C driver do not bring. Those two checks are left out of the layer.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_FLAGS MATCHES "undefined")
  set_source_files_properties(${_vesk_kernel_sources} PROPERTIES
                              COMPILE_OPTIONS "-fno-sanitize=vptr,function")
endif()

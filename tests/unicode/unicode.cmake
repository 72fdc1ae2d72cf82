vesk_add_test(convert_test EVERY_LEVEL SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_test.cpp)
vesk_add_test(convert_c_test EVERY_LEVEL C SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_c_test.c)
# The module is C++: link with the C++ driver so sanitizer builds bring their C++ runtime parts.
set_target_properties(convert_c_test PROPERTIES LINKER_LANGUAGE CXX)

if(WIN32)
  set(_vesk_guarded ${CMAKE_CURRENT_LIST_DIR}/guarded_memory_win32.cpp)
else()
  set(_vesk_guarded ${CMAKE_CURRENT_LIST_DIR}/guarded_memory_posix.cpp)
endif()
vesk_add_test(convert_dispatch_test INTERNAL
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/convert_dispatch_test.cpp ${_vesk_guarded})

# Failure paths through the fault seam of the internal library, on both legs.
vesk_add_test(fault_test INTERNAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/fault_test.cpp)
# Memory exhaustion inside the module's standard containers: Linux only, where the program's
# operator new is the one the module's containers call; natively and under ASan (TSan's runtime
# owns operator new and does not let a program replace it).
if(NOT WIN32 AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize=thread")
  vesk_add_test(container_oom_linux_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/container_oom_linux_test.cpp)
endif()

# Failure paths through the fault seam of the internal library, on both legs.
vesk_add_test(fault_test INTERNAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/fault_test.cpp)
# Memory exhaustion inside the module's standard containers: Linux only, where the program's
# operator new is the one the module's containers call.
if(NOT WIN32)
  vesk_add_test(container_oom_linux_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/container_oom_linux_test.cpp)
endif()

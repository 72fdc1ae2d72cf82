# The contract suites, one program for every lock, event and semaphore. The classic adapters
# read the kernel object inside a classic object, so on Linux the program links the internal
# objects (the library's own copy of the platform layer, its handle table); on Windows the layer
# is the system itself and the program uses the module.
set(_contract_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/lock_contract_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_contract_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/semaphore_contract_test.cpp)
if(WIN32)
  vesk_add_test(contract_test SOURCES ${_contract_test_sources})
else()
  vesk_add_test(contract_test INTERNAL SOURCES ${_contract_test_sources})
endif()

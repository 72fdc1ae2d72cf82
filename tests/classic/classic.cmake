# The tests probe the classic objects through the platform layer. On Linux that must be the
# library's own copy of the layer (its handle table), so the test links the internal objects; on
# Windows the layer is the system itself and the test links the module.
set(_classic_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/classic_sync_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classic_thread_test.cpp)
if(WIN32)
  vesk_add_test(classic_test SOURCES ${_classic_test_sources})
else()
  vesk_add_test(classic_test INTERNAL SOURCES ${_classic_test_sources})
endif()

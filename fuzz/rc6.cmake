vesk_add_fuzz(rc6_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rc6_fuzz.cpp)

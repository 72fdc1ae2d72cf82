target_sources(vesk_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/codeset_win32.cpp)

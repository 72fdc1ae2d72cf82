target_sources(vesk_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/wcrtomb_win32.cpp)

target_sources(vesk_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/seh_x64.cpp)

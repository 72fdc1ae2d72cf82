target_sources(vesk_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/crt_posix.cpp)
target_sources(vesk_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ctype_posix.cpp)

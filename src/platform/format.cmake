# The formatting engine serves every backend: FormatString on each leg and the POSIX runtime's
# printf family.
target_sources(vesk_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/format.cpp)

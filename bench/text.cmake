# fmt is a peer of FormatString here only; the library does not use it. vesk_platform brings the
# C runtime procedure that ParseString is compared with.
find_package(fmt REQUIRED)
vesk_add_bench(text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp
               LIBS fmt::fmt vesk_platform)

# fmt, abseil, POCO and Qt are peers of FormatString, Poco::trim and abseil's ASCII case maps of
# Trim and ToUpper/ToLower; the library uses none. Each peer is built in when CMake finds it
# (.ci/bench-setup installs them) and left out with a message otherwise. vesk_platform brings the
# C runtime procedure that ParseString is compared with.
vesk_add_bench(text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp LIBS vesk_platform)
vesk_bench_peer(text_bench fmt VESK_BENCH_FMT FIND fmt LIBS fmt::fmt)
vesk_bench_peer(text_bench abseil VESK_BENCH_ABSL FIND absl LIBS absl::str_format absl::strings)
vesk_bench_peer(text_bench "POCO Foundation" VESK_BENCH_POCO
                FIND Poco COMPONENTS Foundation LIBS Poco::Foundation)
vesk_bench_peer(text_bench "Qt 5 Core" VESK_BENCH_QT FIND Qt5 COMPONENTS Core LIBS Qt5::Core)

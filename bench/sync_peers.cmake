# The synchronisation hot paths beside the libraries users would otherwise pick: POCO Foundation,
# Qt Core, abseil and Boost (Debian packages, installed by .ci/bench-setup). Each peer that CMake
# finds adds its columns; one that is missing is left out with a message. bench/sync_peers.py
# runs the program and prints the table of ratios.
vesk_add_bench(sync_peers_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sync_peers_bench.cpp)
vesk_bench_peer(sync_peers_bench "POCO Foundation" VESK_BENCH_POCO
                FIND Poco COMPONENTS Foundation LIBS Poco::Foundation)
vesk_bench_peer(sync_peers_bench "Qt 5 Core" VESK_BENCH_QT FIND Qt5 COMPONENTS Core LIBS Qt5::Core)
vesk_bench_peer(sync_peers_bench abseil VESK_BENCH_ABSL FIND absl LIBS absl::synchronization)
vesk_bench_peer(sync_peers_bench Boost VESK_BENCH_BOOST FIND Boost LIBS Boost::boost)

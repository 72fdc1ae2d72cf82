# RC6 against Crypto++ (Debian libcrypto++-dev; linked into this benchmark only) and memcpy.
# INTERNAL: the benchmark forces each dispatch path through the internal kernels.
find_library(VESK_CRYPTOPP_LIBRARY NAMES cryptopp crypto++ REQUIRED)
find_path(VESK_CRYPTOPP_INCLUDE_DIR cryptopp/rc6.h REQUIRED)
vesk_add_bench(rc6_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/rc6_bench.cpp INTERNAL
               LIBS ${VESK_CRYPTOPP_LIBRARY})
target_include_directories(rc6_bench SYSTEM PRIVATE ${VESK_CRYPTOPP_INCLUDE_DIR})

# The dispatch layer: level names, the resolution rule, the features against the operating
# system's own report, and the override, run once per level so each forced level is checked.
vesk_add_test(cpu_test INTERNAL EVERY_LEVEL SOURCES ${CMAKE_CURRENT_LIST_DIR}/cpu_test.cpp)
# The emulated-AVX-512 build must run every unit's AVX-512 code when asked for it; otherwise its
# avx512 runs would quietly test the AVX2 code.
if(VESK_EMULATE_AVX512 AND TARGET vesk)
  add_test(NAME emulated_avx512_levels COMMAND vesk info)
  set_tests_properties(emulated_avx512_levels PROPERTIES ENVIRONMENT "VESK_FORCE_LEVEL=avx512"
    PASS_REGULAR_EXPRESSION "fast paths: unicode avx512, rc6 avx512, text avx512")
endif()

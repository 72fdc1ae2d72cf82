# The processor side of the build for every vectorised unit (the conversion engine, RC6, the
# text unit's copy):
#
#   VESK_CPU_X86              ON when this build has the x86 kernels (x86 target, GCC or Clang)
#   VESK_CPU_ARM64            ON when this build has the NEON kernels (AArch64 target, GCC or
#                             Clang)
#   vesk_cpu_kernel(<set> <files...>)
#                             compiles the files with one instruction-set option set:
#                             sse, avx2, avx512 (the engine's), avx2-only, avx512f (RC6's),
#                             sse2, avx2-only, avx512bw (the text unit's); the
#                             NEON kernels need none (Advanced SIMD is the AArch64 baseline)
#   vesk_cpu_use(<target>)    builds the dispatch layer (src/cpu) into a target
#   VESK_TEST_LEVELS          the levels this machine runs, one ctest run each for the tests that
#                             ask for it (native builds, and cross builds for Linux that run
#                             their programs under an emulator; otherwise empty)
#   VESK_EMULATE_AVX512       test builds only (preset avx512-emu): the AVX-512 kernels built for
#                             AVX2 through an emulation header, and reported as running wherever
#                             AVX2 does
#
# What each unit's kernels of a level need from the processor is in src/cpu/cpu.cpp; the option
# sets here must stay within it.
set(VESK_CPU_X86 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^([xX]86_64|AMD64|amd64|i[3-6]86|x86)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(VESK_CPU_X86 ON)
endif()
set(VESK_CPU_ARM64 OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(VESK_CPU_ARM64 ON)
endif()

# 32-bit Windows keeps the stack only 4-byte aligned; the engine's wide kernels realign their
# frames.
set(_vesk_realign "")
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(_vesk_realign -mstackrealign)
endif()
# GCC 12's AVX-512 intrinsic headers trip its own maybe-uninitialized analysis (the "undefined"
# source operand of masked forms); the warning is about the headers, not our code.
set(_vesk_avx512_quiet "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_vesk_avx512_quiet -Wno-maybe-uninitialized)
endif()
set(VESK_CPU_OPTIONS_sse -msse2 -mssse3 ${_vesk_realign})
set(VESK_CPU_OPTIONS_avx2 -mavx2 -mbmi -mbmi2 ${_vesk_realign})
set(VESK_CPU_OPTIONS_avx512 -mavx512f -mavx512bw -mavx512vl -mavx512vbmi -mavx512vbmi2 -mbmi
    -mbmi2 ${_vesk_realign} ${_vesk_avx512_quiet})
set(VESK_CPU_OPTIONS_avx2-only -mavx2)
set(VESK_CPU_OPTIONS_avx512f -mavx512f)
set(VESK_CPU_OPTIONS_sse2 -msse2 ${_vesk_realign})
set(VESK_CPU_OPTIONS_avx512bw -mavx512f -mavx512bw ${_vesk_realign} ${_vesk_avx512_quiet})

# The emulated-AVX-512 test build: the AVX-512 kernel files are compiled for AVX2 with the
# emulation header force-included, and the dispatch layer reports the AVX-512 features wherever
# AVX2 and BMI1/BMI2 are there (VESK_CPU_EMULATED_AVX512, set by no other build), so the kernels
# and their tests run at the avx512 level on processors without it. For testing only: emulated,
# the kernels are far slower than the AVX2 ones.
option(VESK_EMULATE_AVX512 "Run the AVX-512 kernels emulated on AVX2 (test builds, libsimde-dev)"
       OFF)
if(VESK_EMULATE_AVX512)
  if(NOT VESK_CPU_X86 OR NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
    message(FATAL_ERROR "VESK_EMULATE_AVX512 needs an x86-64 build with the x86 kernels")
  endif()
  find_path(VESK_SIMDE_INCLUDE_DIR simde/x86/avx512.h)
  if(NOT VESK_SIMDE_INCLUDE_DIR)
    message(FATAL_ERROR "VESK_EMULATE_AVX512 needs SIMDe (Debian: libsimde-dev)")
  endif()
  # GCC warns that 512-bit vectors pass differently without AVX-512; they never cross a boundary
  # between differently built files.
  set(_vesk_emulated -mavx2 -mbmi -mbmi2 -Wno-psabi -include
      ${PROJECT_SOURCE_DIR}/tests/emulation/avx512_on_avx2.h)
  set(VESK_CPU_OPTIONS_avx512 ${_vesk_emulated} ${_vesk_avx512_quiet})
  set(VESK_CPU_OPTIONS_avx512f ${_vesk_emulated})
  set(VESK_CPU_OPTIONS_avx512bw ${_vesk_emulated} ${_vesk_avx512_quiet})
endif()

function(vesk_cpu_kernel set)
  if(NOT DEFINED VESK_CPU_OPTIONS_${set})
    message(FATAL_ERROR "vesk_cpu_kernel: unknown option set '${set}'")
  endif()
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${VESK_CPU_OPTIONS_${set}}")
endfunction()

function(vesk_cpu_use target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/cpu/cpu.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  if(VESK_CPU_X86)
    target_compile_definitions(${target} PRIVATE VESK_CPU_X86)
  endif()
  if(VESK_CPU_ARM64)
    target_compile_definitions(${target} PRIVATE VESK_CPU_ARM64)
  endif()
  if(VESK_EMULATE_AVX512)
    target_compile_definitions(${target} PRIVATE VESK_CPU_EMULATED_AVX512)
  endif()
endfunction()

# Ask this machine which levels it runs, with the dispatch layer itself. A Linux cross build asks
# through its emulator (try_run uses CMAKE_CROSSCOMPILING_EMULATOR); the Windows legs run each test
# program once, as every Wine start costs seconds.
if(NOT DEFINED VESK_TEST_LEVELS)
  set(_vesk_levels "")
  if(NOT CMAKE_CROSSCOMPILING OR (CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32))
    set(_dir ${PROJECT_BINARY_DIR}/cpu_probe)
    file(WRITE ${_dir}/probe.cpp
         "#include <cstdio>\n#include \"cpu/cpu.h\"\nusing namespace vesk::cpu;\n"
         "int main() {\n  for (int i = 0; i < kLevelCount; ++i) {\n"
         "    if (Runs(Unit::kUnicode, static_cast<Level>(i), Features()))\n"
         "      std::printf(\"%s;\", LevelName(static_cast<Level>(i)));\n  }\n}\n")
    set(_defs "")
    if(VESK_CPU_X86)
      set(_defs -DVESK_CPU_X86)
      if(VESK_EMULATE_AVX512)
        list(APPEND _defs -DVESK_CPU_EMULATED_AVX512)
      endif()
    elseif(VESK_CPU_ARM64)
      set(_defs -DVESK_CPU_ARM64)
    endif()
    try_run(_run _built ${_dir}/build SOURCES ${_dir}/probe.cpp ${PROJECT_SOURCE_DIR}/src/cpu/cpu.cpp
            CMAKE_FLAGS -DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}/src
            COMPILE_DEFINITIONS ${_defs}
            CXX_STANDARD 17
            RUN_OUTPUT_VARIABLE _out)
    if(_built AND _run EQUAL 0)
      string(REGEX REPLACE ";$" "" _vesk_levels "${_out}")
    else()
      message(WARNING "cannot run the processor probe: the tests run at the default level only")
    endif()
  endif()
  set(VESK_TEST_LEVELS "${_vesk_levels}" CACHE STRING
      "Levels the per-level tests force through VESK_FORCE_LEVEL (empty: none)")
  message(STATUS "vesk: per-level test runs: ${VESK_TEST_LEVELS}")
endif()

# RC6 cipher: the portable core, plus on x86 the AVX2 and AVX-512 kernels (each file built with
# its own instruction-set options, cmake/cpu.cmake) and on AArch64 the NEON kernel; src/cpu picks
# one at run time.
target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6.cpp)
if(VESK_CPU_X86)
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6_avx2.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/rc6_avx512.cpp)
  vesk_cpu_kernel(avx2-only ${CMAKE_CURRENT_LIST_DIR}/rc6_avx2.cpp)
  vesk_cpu_kernel(avx512f ${CMAKE_CURRENT_LIST_DIR}/rc6_avx512.cpp)
else()
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6_no_kernels.cpp)
endif()
if(VESK_CPU_ARM64)
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6_neon.cpp)
else()
  target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rc6_no_arm_kernels.cpp)
endif()

# The critical section comes from the platform layer (vesk_platform), the Event from the module.
vesk_add_bench(sync_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/sync_bench.cpp LIBS vesk_platform)
# The same ping-pong as a plain program, also built for the Windows leg by hand (see the file).
add_executable(event_pingpong ${CMAKE_CURRENT_LIST_DIR}/event_pingpong.cpp)
target_compile_options(event_pingpong PRIVATE ${VESK_WARNINGS})
target_link_libraries(event_pingpong PRIVATE vesk::basics Threads::Threads)

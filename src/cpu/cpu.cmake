# The dispatch layer: feature detection and the level every vectorised unit runs (see
# cmake/cpu.cmake for the build side).
vesk_cpu_use(vesk_objects)

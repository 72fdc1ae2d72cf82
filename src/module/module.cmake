target_sources(vesk_objects PRIVATE ${CMAKE_CURRENT_LIST_DIR}/boundary.cpp)
# The entry routine belongs to the module alone (CMakeLists.txt adds it to vesk_basics): programs
# that link the objects statically have their own startup.

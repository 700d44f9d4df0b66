# quorvane_check_dependencies(library): links every object of the library into
# a program that has only the library's declared dependencies, so that a call
# into a folder the library may not use (a reader into the writer, the writer
# into document access) fails the build instead of resolving in the final program.
function(quorvane_check_dependencies library)
  set(check ${library}_dependency_check)
  add_executable(${check} ${PROJECT_SOURCE_DIR}/cmake/dependency_check_main.cpp)
  target_link_libraries(${check} PRIVATE -Wl,--whole-archive $<TARGET_FILE:${library}> -Wl,--no-whole-archive
                        ${library})
endfunction()

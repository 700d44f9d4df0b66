# Converts the harness song once for every scenario with this build's vsqx2vsq.exe:
# plain.vsq with both switches off, vel.vsq with ImportVEL on.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
configure_file(${DATA_DIR}/harness_song.vsqx ${WORK_DIR}/song.vsqx COPYONLY)
foreach(kind plain vel)
  if(kind STREQUAL "vel")
    set(options --import-vel)
  else()
    set(options)
  endif()
  execute_process(COMMAND ${EMULATOR} ${VSQX2VSQ} ${options} -o ${kind}.vsq song.vsqx
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the reference conversion (${kind}) failed: ${status}")
  endif()
endforeach()

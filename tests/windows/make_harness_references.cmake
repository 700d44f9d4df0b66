# Converts the harness song once for every scenario with this build's vsqx2vsq.exe:
# plain.vsq with both switches off, vel.vsq with ImportVEL on; and the real
# project PROJECT_FILE as project.vsq, when this build reads .vpr projects, the
# real song SONG_FILE as utau.vsq and the real score SCORE_FILE as score.vsq.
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

# A build that cannot read the project yet leaves no project.vsq, and the vpr scenario says it skipped.
configure_file(${PROJECT_FILE} ${WORK_DIR}/project.vpr COPYONLY)
execute_process(COMMAND ${EMULATOR} ${VSQX2VSQ} -o project.vsq project.vpr
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE reason)
if(NOT status EQUAL 0)
  message(STATUS "vsqx2vsq cannot convert ${PROJECT_FILE} (${status}): ${reason}")
endif()

# The song under a name whose extension is in capitals, as the ust scenario opens it.
configure_file(${SONG_FILE} ${WORK_DIR}/utau_song.UST COPYONLY)
execute_process(COMMAND ${EMULATOR} ${VSQX2VSQ} -o utau.vsq utau_song.UST
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status ERROR_VARIABLE reason)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the reference conversion of ${SONG_FILE} failed (${status}): ${reason}")
endif()

configure_file(${SCORE_FILE} ${WORK_DIR}/score.musicxml COPYONLY)
execute_process(COMMAND ${EMULATOR} ${VSQX2VSQ} -o score.vsq score.musicxml
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status ERROR_VARIABLE reason)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the reference conversion of ${SCORE_FILE} failed (${status}): ${reason}")
endif()

# Lays out a host folder (the harness, Quorvane.hmp, its ini, audiotemp, the
cmake_minimum_required(VERSION 3.22)
# documents and their expected conversions) and runs one harness scenario in it.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/audiotemp)
file(COPY ${HARNESS} ${PLUGIN} DESTINATION ${WORK_DIR})
configure_file(${DATA_DIR}/harness_song.vsqx ${WORK_DIR}/song.vsqx COPYONLY)
configure_file(${DATA_DIR}/harness_song.vsqx ${WORK_DIR}/SONG_CAPS.VSQX COPYONLY)
configure_file(${DATA_DIR}/harness_broken.vsqx ${WORK_DIR}/broken.vsqx COPYONLY)
if(INI)
  configure_file(${DATA_DIR}/${INI} ${WORK_DIR}/Quorvane.ini COPYONLY)
endif()

# The settings scenario turns velocities on; the others leave both switches off.
if(SCENARIO STREQUAL "settings")
  set(expected_options --import-vel)
  set(other_options)
else()
  set(expected_options)
  set(other_options --import-vel)
endif()

if(EXISTS "${NATIVE_VSQX2VSQ}")
  set(converter ${NATIVE_VSQX2VSQ})
else()
  message(STATUS "no native vsqx2vsq at '${NATIVE_VSQX2VSQ}': the expected files come from vsqx2vsq.exe")
  set(converter ${EMULATOR} ${WINDOWS_VSQX2VSQ})
endif()
foreach(kind expected other)
  execute_process(COMMAND ${converter} ${${kind}_options} -o ${kind}.vsq song.vsqx
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the reference conversion (${kind}) failed: ${status}")
  endif()
endforeach()

get_filename_component(harness_name ${HARNESS} NAME)
execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/${harness_name} ${SCENARIO}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "host harness ${SCENARIO}: exit status ${status}")
endif()

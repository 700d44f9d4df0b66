# Lays out a host folder (the harness, Quorvane.hmp, its ini, audiotemp, the
# documents and their expected conversions) and runs one harness scenario in it.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# A host that never made its audiotemp folder.
if(NOT SCENARIO STREQUAL "no_audiotemp")
  file(MAKE_DIRECTORY ${WORK_DIR}/audiotemp)
endif()
file(COPY ${HARNESS} ${PLUGIN} DESTINATION ${WORK_DIR})
foreach(name song.vsqx SONG_CAPS.VSQX "a%20b.vsqx" "c%20d.vsqx" "曲.vsqx" pair.vsqx/a.vsqx pair.vsqx/b.vsqx)
  configure_file(${DATA_DIR}/harness_song.vsqx "${WORK_DIR}/${name}" COPYONLY)
endforeach()
# The same song as a VOCALOID4 document, which converts to the same bytes.
configure_file(${DATA_DIR}/harness_song4.vsqx "${WORK_DIR}/song4.vsqx" COPYONLY)
# What a name read as a URL would open instead of a%20b.vsqx.
foreach(name broken.vsqx "a b.vsqx")
  configure_file(${DATA_DIR}/harness_broken.vsqx "${WORK_DIR}/${name}" COPYONLY)
endforeach()
if(INI)
  configure_file(${DATA_DIR}/${INI} ${WORK_DIR}/Quorvane.ini COPYONLY)
endif()

# The settings scenario turns velocities on; the others leave both switches off.
if(SCENARIO STREQUAL "settings")
  set(expected vel.vsq)
  set(other plain.vsq)
else()
  set(expected plain.vsq)
  set(other vel.vsq)
endif()
foreach(kind expected other)
  if(NOT EXISTS ${REFERENCES}/${${kind}})
    message(FATAL_ERROR "no reference conversion ${REFERENCES}/${${kind}}: run the test host_harness_references")
  endif()
  configure_file(${REFERENCES}/${${kind}} ${WORK_DIR}/${kind}.vsq COPYONLY)
endforeach()

get_filename_component(harness_name ${HARNESS} NAME)
execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/${harness_name} ${SCENARIO}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "host harness ${SCENARIO}: exit status ${status}")
endif()

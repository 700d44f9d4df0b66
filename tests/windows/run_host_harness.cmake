# Lays out a host folder (the harness, Quorvane.hmp, its ini, audiotemp, the
# documents and their expected conversions) and runs one harness scenario in it.
cmake_minimum_required(VERSION 3.22)
find_program(CHATTR chattr)
# Locks the folder against writing (lock ON) or unlocks it. Failures are
# ignored: the harness finds out for itself whether the lock holds.
function(quorvane_locked_folder folder lock)
  if(lock)
    set(permissions OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    set(permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  # An immutable folder takes no new permissions: unlocked first, locked last.
  if(CHATTR AND NOT lock)
    execute_process(COMMAND ${CHATTR} -i ${folder} RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
  endif()
  file(CHMOD ${folder} PERMISSIONS ${permissions})
  if(CHATTR AND lock)
    execute_process(COMMAND ${CHATTR} +i ${folder} RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET)
  endif()
endfunction()

# A folder left locked by a run that was stopped would stay.
if(EXISTS ${WORK_DIR}/audiotemp)
  quorvane_locked_folder(${WORK_DIR}/audiotemp OFF)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# A host that never made its audiotemp folder.
if(NOT SCENARIO STREQUAL "no_audiotemp")
  file(MAKE_DIRECTORY ${WORK_DIR}/audiotemp)
endif()
# One nobody may write into: no permission, or, for root, the immutable
# attribute where the file system has it; the harness skips when neither holds.
if(SCENARIO STREQUAL "unwritable_audiotemp")
  quorvane_locked_folder(${WORK_DIR}/audiotemp ON)
endif()
file(COPY ${HARNESS} ${PLUGIN} DESTINATION ${WORK_DIR})
foreach(name song.vsqx SONG_CAPS.VSQX "a%20b.vsqx" "c%20d.vsqx" "曲.vsqx" pair.vsqx/a.vsqx pair.vsqx/b.vsqx)
  configure_file(${DATA_DIR}/harness_song.vsqx "${WORK_DIR}/${name}" COPYONLY)
endforeach()
# A document under a project's extension: the plug-in converts it, the content decides how.
configure_file(${DATA_DIR}/harness_song.vsqx ${WORK_DIR}/song_as.VPR COPYONLY)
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

if(SCENARIO MATCHES "^two_copies_")
  # An old copy of the plug-in kept beside the new one.
  configure_file(${PLUGIN} ${WORK_DIR}/Quorvane-old.hmp COPYONLY)
endif()
if(SCENARIO STREQUAL "vpr")
  if(NOT EXISTS ${REFERENCES}/project.vsq)
    if(REQUIRE_VPR)
      message(FATAL_ERROR "host harness vpr: this build's vsqx2vsq made no project.vsq from ${PROJECT_FILE}")
    endif()
    message("host harness vpr: skipped, this build's vsqx2vsq cannot convert ${PROJECT_FILE} yet")
    return()
  endif()
  configure_file(${PROJECT_FILE} ${WORK_DIR}/project.vpr COPYONLY)
  configure_file(${REFERENCES}/project.vsq ${WORK_DIR}/project.vsq COPYONLY)
endif()

if(SCENARIO STREQUAL "ust")
  configure_file(${SONG_FILE} ${WORK_DIR}/utau_song.UST COPYONLY)
  configure_file(${REFERENCES}/utau.vsq ${WORK_DIR}/utau.vsq COPYONLY)
endif()

get_filename_component(harness_name ${HARNESS} NAME)
execute_process(COMMAND ${EMULATOR} ${WORK_DIR}/${harness_name} ${SCENARIO}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(SCENARIO STREQUAL "unwritable_audiotemp")
  quorvane_locked_folder(${WORK_DIR}/audiotemp OFF)
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "host harness ${SCENARIO}: exit status ${status}")
endif()

if(SCENARIO STREQUAL "exit_with_pending")
  # The process is gone: what it did not save into went with it.
  file(GLOB left ${WORK_DIR}/audiotemp/*)
  list(LENGTH left count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "after the exit audiotemp holds ${count} files (${left}), expected the one saved into")
  endif()
  file(READ ${left} saved)
  if(NOT saved STREQUAL "saved by the host")
    message(FATAL_ERROR "after the exit the file saved into holds '${saved}'")
  endif()
  message("ok: at exit the unchanged files were deleted, the one saved into kept")
endif()

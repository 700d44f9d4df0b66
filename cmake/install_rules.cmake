# What `cmake --install` puts under the prefix: on Linux the files of the
# Debian package (program, manual page, copyright, changelog), on Windows the
# files of the zip (both programs, the ini, the guides, the licences).
set(QUORVANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${generated})

if(WIN32)
  # The shipped programs carry no symbol tables (half their size); the tests
  # keep theirs for Wine's backtraces.
  foreach(shipped quorvane_plugin vsqx2vsq)
    target_link_options(${shipped} PRIVATE $<$<CONFIG:Release>:-s>)
  endforeach()
  # name in the zip | source | options of windows_text.cmake, comma-separated
  set(windows_texts
      "Quorvane.ini|${QUORVANE_PACKAGING_DIR}/windows/Quorvane.ini|"
      "README.txt|${QUORVANE_PACKAGING_DIR}/windows/README.txt|-DCONFIGURE=ON,-DBOM=ON"
      "README-ja.txt|${QUORVANE_PACKAGING_DIR}/windows/README-ja.txt|-DCONFIGURE=ON,-DBOM=ON"
      "LICENSE.txt|${PROJECT_SOURCE_DIR}/LICENSE|"
      "THIRD_PARTY_NOTICES.txt|${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES|")
  set(outputs)
  foreach(entry IN LISTS windows_texts)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 source)
    list(GET fields 2 options)
    string(REPLACE "," ";" options "${options}")
    add_custom_command(OUTPUT ${generated}/${name}
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${generated}/${name} -DVERSION=${PROJECT_VERSION} ${options}
              -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
      COMMENT "Writing ${name}" VERBATIM)
    list(APPEND outputs ${generated}/${name})
  endforeach()
  add_custom_target(quorvane_windows_texts ALL DEPENDS ${outputs})
  install(FILES $<TARGET_FILE:quorvane_plugin> ${outputs} DESTINATION .)
  install(PROGRAMS $<TARGET_FILE:vsqx2vsq> DESTINATION .)
else()
  include(GNUInstallDirs)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(QUORVANE_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vsqx2vsq)
  configure_file(${QUORVANE_PACKAGING_DIR}/linux/vsqx2vsq.1.in ${generated}/vsqx2vsq.1 @ONLY)
  configure_file(${QUORVANE_PACKAGING_DIR}/linux/changelog.in ${generated}/changelog @ONLY)
  # Without a name or a time stamp inside, so that the package is reproducible.
  foreach(name vsqx2vsq.1 changelog)
    add_custom_command(OUTPUT ${generated}/${name}.gz
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${generated}/${name} > ${generated}/${name}.gz
      DEPENDS ${generated}/${name}
      COMMENT "Compressing ${name}")
  endforeach()
  add_custom_target(quorvane_linux_docs ALL DEPENDS ${generated}/vsqx2vsq.1.gz ${generated}/changelog.gz)
  install(TARGETS vsqx2vsq RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${generated}/vsqx2vsq.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${QUORVANE_PACKAGING_DIR}/linux/copyright ${generated}/changelog.gz
          DESTINATION ${QUORVANE_PACKAGE_DOC_DIR})
endif()

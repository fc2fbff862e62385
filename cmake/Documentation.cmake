# The manual pages and /usr/share/doc/korvelin: korvelin-batch(1) from the
# program's own description of its commands, korvelin(1) with help2man from
# the desktop program's --help and --version (both answer without a
# display); the README, the manual, the examples, the changelog and the
# copyright. Manual pages and the changelog are compressed as Debian wants.
set(_doc_dir ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${_doc_dir})
# The sanitized builds run the programs too; a leak report is no failure here.
set(_run_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

add_custom_command(OUTPUT ${_doc_dir}/korvelin-batch.1.gz
  COMMAND ${_run_env} $<TARGET_FILE:korvelin-batch> help --format man > ${_doc_dir}/korvelin-batch.1
  COMMAND ${GZIP_EXECUTABLE} -9nf ${_doc_dir}/korvelin-batch.1
  DEPENDS korvelin-batch
  COMMENT "Writing the manual page korvelin-batch(1)")
set(_manuals ${_doc_dir}/korvelin-batch.1.gz)

if(TARGET korvelin)
  find_program(HELP2MAN_EXECUTABLE help2man)
  if(HELP2MAN_EXECUTABLE)
    add_custom_command(OUTPUT ${_doc_dir}/korvelin.1.gz
      COMMAND ${_run_env} ${HELP2MAN_EXECUTABLE} --no-info --section 1
              --name "agro-hydro-salinity calculations for irrigated land"
              --output ${_doc_dir}/korvelin.1 $<TARGET_FILE:korvelin>
      COMMAND ${GZIP_EXECUTABLE} -9nf ${_doc_dir}/korvelin.1
      DEPENDS korvelin
      COMMENT "Writing the manual page korvelin(1) with help2man")
    list(APPEND _manuals ${_doc_dir}/korvelin.1.gz)
  else()
    message(STATUS "help2man not found: no manual page for korvelin")
  endif()
endif()

configure_file(${CMAKE_SOURCE_DIR}/share/doc/changelog.in ${_doc_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${_doc_dir}/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nc ${_doc_dir}/changelog > ${_doc_dir}/changelog.gz
  DEPENDS ${_doc_dir}/changelog)
add_custom_target(korvelin_docs ALL DEPENDS ${_manuals} ${_doc_dir}/changelog.gz)

install(FILES ${_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(_share_doc ${CMAKE_INSTALL_DATADIR}/doc/korvelin)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/manual.md
              ${CMAKE_SOURCE_DIR}/share/doc/copyright ${_doc_dir}/changelog.gz
        DESTINATION ${_share_doc})
install(FILES ${CMAKE_SOURCE_DIR}/examples/default.inp DESTINATION ${_share_doc}/examples)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/examples/sweep_gw_fw.py DESTINATION ${_share_doc}/examples)
# The calibration example the manual works through.
install(FILES ${CMAKE_SOURCE_DIR}/examples/calibration/daily.inp ${CMAKE_SOURCE_DIR}/examples/calibration/observed.csv
        DESTINATION ${_share_doc}/examples/calibration)
install(FILES ${CMAKE_SOURCE_DIR}/examples/calibration/make_observed.py DESTINATION ${_share_doc}/examples/calibration)

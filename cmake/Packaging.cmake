# The Debian package: cpack -G DEB in the release build folder makes
# korvelin_VERSION_ARCH.deb, installing under /usr. Its dependencies are the
# libraries the programs really load, as dpkg-shlibdeps finds them.
set(CPACK_PACKAGE_NAME korvelin)
set(CPACK_PACKAGE_VENDOR "Korvelin developers")
set(CPACK_PACKAGE_CONTACT "Korvelin developers <korvelin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Agro-hydro-salinity calculations for irrigated land")
# Lines of at most 80 characters, as the Debian control file wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Korvelin predicts, time step by time step, the salinity of the soil\n"
       "moisture in the root zones of irrigated and unirrigated land, in the\n"
       "transition zone and in the aquifer, the depth of the water table, drain\n"
       "discharge, percolation, capillary rise and irrigation efficiencies. It has\n"
       "a desktop program (korvelin) and a headless runner for scripts\n"
       "(korvelin-batch).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The graph texts are drawn with a sans font; the offscreen platform of the
# batch runner needs fontconfig to find one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-liberation")
# The Python package's extension is built for one minor version of
# Debian's python3; its DataFrames need numpy and pandas, its plots and
# cluster sweeps matplotlib and Dask.
if(TARGET _korvelin)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), "
         "python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.99), python3-numpy, python3-pandas")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-matplotlib, python3-dask, python3-distributed")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)

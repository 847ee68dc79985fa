if(WIN32)
  include(PackageWindows)
  return()
endif()
# The Debian package (`cpack -G DEB` in a build folder, or `./setup.sh package`):
# everything `cmake --install` installs, under /usr. Its dependencies on
# shared libraries come from dpkg-shlibdeps; what the program opens at run
# time without linking it is listed by hand.
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VENDOR "The Vantorel developers")
# The project's own address; lintian refuses one on localhost.
set(CPACK_PACKAGE_CONTACT "The Vantorel developers <maintainers@vantorel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive demonstration of a quaternion camera")
set(CPACK_PACKAGE_DESCRIPTION
  "One window with an 8 x 8 stone floor under a spot light and a ship model;
the keyboard and the mouse drive one camera in four behaviours: First Person,
Spectator, Flight and Orbit.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vantorel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision: the package's version is PROJECT_VERSION-1, the version
# of the newest entry in packaging/changelog (installed as changelog.Debian.gz).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libepoxy and SDL open the GL and EGL libraries at run time; fontconfig
# needs a face that metrically matches Arial.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)

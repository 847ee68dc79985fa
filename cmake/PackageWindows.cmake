# The Windows packages (`./setup.sh windows`, or `cpack -G "ZIP;NSIS"` in
# build/windows): vantorel-VERSION-win64.zip, unpacked anywhere and run, and
# vantorel-VERSION-win64-setup.exe, an NSIS installer into Program Files with a
# Start-menu entry and an uninstaller (silent with /S). Both hold what
# packaging/windows installs.
set(CPACK_PACKAGE_NAME Vantorel)
set(CPACK_PACKAGE_VENDOR "The Vantorel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interactive demonstration of a quaternion camera")
set(CPACK_PACKAGE_FILE_NAME vantorel-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vantorel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vantorel)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_ZIP_COMPONENT_INSTALL OFF)
# Start menu: one entry for vantorel.exe.
set(CPACK_PACKAGE_EXECUTABLES vantorel Vantorel)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .) # vantorel.exe is in the folder itself
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Vantorel ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME Vantorel) # also the Start-menu folder
set(CPACK_NSIS_INSTALLED_ICON_NAME vantorel.exe)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer (NSIS makes 32-bit ones unless told): it runs where the
# program runs, including a 64-bit-only wine.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
# The installer's own name ends in -setup (set per generator at packing time).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageWindowsNames.cmake)
include(CPack)

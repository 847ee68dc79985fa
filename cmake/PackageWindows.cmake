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
# The licence page shows the project's own licence (the installer's text
# must not be CPack's placeholder).
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The program's icon (packaging/windows makes it) on the installer, the
# uninstaller and the Add/Remove Programs entry; the Start-menu shortcut
# shows the one in vantorel.exe.
set(vantorel_ico ${PROJECT_BINARY_DIR}/packaging/windows/vantorel.ico)
set(CPACK_NSIS_MUI_ICON ${vantorel_ico})
set(CPACK_NSIS_MUI_UNIICON ${vantorel_ico})
# An uninstall leaves nothing behind. CPack's uninstaller looks for the
# Start-menu folder only after deleting the key that names it, so the
# shortcut in a folder other than the default one stays, and it keeps the
# vendor's empty key; these commands run before it deletes anything, with
# $START_MENU the folder the installation recorded.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  Delete \"$SMPROGRAMS\\$START_MENU\\Vantorel.lnk\"
  DeleteRegKey SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
# A 64-bit installer (NSIS makes 32-bit ones unless told): it runs where the
# program runs, including a 64-bit-only wine.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
# The values reach the NSIS script as written here (no second round of CMake
# escapes in CPackConfig.cmake).
set(CPACK_VERBATIM_VARIABLES ON)
# The installer's own name ends in -setup (set per generator at packing time).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageWindowsNames.cmake)
include(CPack)

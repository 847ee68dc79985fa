# Read by CPack for each generator (CPACK_PROJECT_CONFIG_FILE): the installer
# is vantorel-VERSION-win64-setup.exe beside the zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()

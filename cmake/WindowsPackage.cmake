# The Windows package: a ZIP made by `cpack -G ZIP` (or `cpack` in the build
# folder) that holds zelvo.exe and a short README.txt at its top level.
set(CMAKE_INSTALL_BINDIR .)
install(TARGETS zelvo RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zelvo-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Without its debugging information: a few MB instead of about 45.
set(CPACK_STRIP_FILES ON)
include(CPack)

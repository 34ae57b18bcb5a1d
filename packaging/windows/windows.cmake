# Installing and packaging the game for Windows (included by the top level):
# the portable zip comes from CPack (cpack -G ZIP in the build directory), the
# installer from packaging/windows/kwshooter.nsi (./dev.sh windows).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kwshooter)
set(CPACK_PACKAGE_FILE_NAME kwshooter-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)

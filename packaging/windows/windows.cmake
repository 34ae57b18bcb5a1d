# Installing and packaging the game for Windows (included by the top level):
# the portable zip comes from CPack (cpack -G ZIP in the build directory), the
# installer from packaging/windows/kwshooter.nsi (./dev.sh windows).

# What each program that ships carries: a version resource from the project's
# version, with the name and description that Explorer's Properties show (and
# no company: there is none behind the game), and a PE header without the link
# time, so that one commit links to the same bytes every time.
function(windows_shipped_program target description)
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(KW_VERSION_${part} 0)
    if(PROJECT_VERSION_${part})
      set(KW_VERSION_${part} ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  set(KW_FILE_NAME ${target})
  set(KW_FILE_DESCRIPTION ${description})
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in ${CMAKE_BINARY_DIR}/version-${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/version-${target}.rc)
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
endfunction()
windows_shipped_program(kwshooter "KW Shooter")
windows_shipped_program(kwsim "KW Shooter replay tool")

install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kwshooter)
set(CPACK_PACKAGE_FILE_NAME kwshooter-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)

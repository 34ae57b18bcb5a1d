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

# The copies that ship, in shipped/: without the debug information, which the
# build's own keep for debugging under wine. strip writes the time of day into
# the PE header unless SOURCE_DATE_EPOCH gives one: 0, as the linker leaves it.
# The zip, the installer and build-windows/ all take these very files.
set(shipped_programs "")
foreach(program kwshooter kwsim)
  set(shipped ${CMAKE_BINARY_DIR}/shipped/${program}.exe)
  add_custom_command(OUTPUT ${shipped}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP} -o ${shipped} $<TARGET_FILE:${program}>
    DEPENDS ${program} VERBATIM)
  list(APPEND shipped_programs ${shipped})
endforeach()
add_custom_target(shipped_programs ALL DEPENDS ${shipped_programs})
install(PROGRAMS ${CMAKE_BINARY_DIR}/shipped/kwshooter.exe DESTINATION .)

# README.txt with Windows line endings, as Notepad before Windows 10 (1809)
# and other Windows editors expect them; the zip and the installer both take
# this copy.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kwshooter)
set(CPACK_PACKAGE_FILE_NAME kwshooter-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Stripped already: stripping again would stamp the time of day in.
set(CPACK_STRIP_FILES OFF)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)

# Installing and packaging the game for Windows (included by the top level):
# the portable zip and the installer (packaging/windows/kwshooter.nsi) come from
# packaging/windows/make-packages.sh, which ./dev.sh windows runs after the build.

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
# The link's map: which libraries' code went into the game, for the test that
# each of them has its notice in the packages.
target_link_options(kwshooter PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/kwshooter.map)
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

# NOTICES.txt: the notices of the third-party code linked into kwshooter.exe,
# from the Debian copyright files of what the build used (packaging/notices/),
# with Windows line endings too.
set(KW_THIRD_PARTY_SOURCES ${CMAKE_BINARY_DIR}/../third_party/sources CACHE PATH
    "Where cmake/third_party/ unpacked Debian's source packages for this build")
set(notices_dir ${PROJECT_SOURCE_DIR}/packaging/notices)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/NOTICES.txt
  COMMAND bash ${notices_dir}/make-notices.sh windows ${KW_THIRD_PARTY_SOURCES} ${CMAKE_BINARY_DIR}/NOTICES.txt crlf
  DEPENDS ${notices_dir}/make-notices.sh ${notices_dir}/packages.txt ${notices_dir}/components.txt VERBATIM)
add_custom_target(notices ALL DEPENDS ${CMAKE_BINARY_DIR}/NOTICES.txt)
install(FILES ${CMAKE_BINARY_DIR}/NOTICES.txt DESTINATION .)

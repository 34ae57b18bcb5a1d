# The tests built for Windows, from the same sources, run through wine (CMake's
# cross-compiling emulator): the world, the replays, the drawing code's calls and
# the window code on its scripted layer. Then the real kwshooter.exe under wine
# in a private Xvfb, end to end. Every test shares one wine prefix, made for the
# run and removed after it (tests/win32/wine-prefix.sh).

# GoogleTest from Debian's googletest source package, built here for Windows.
set(KW_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source (Debian's googletest package)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${KW_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(wine_prefix ${CMAKE_CURRENT_BINARY_DIR}/wine-prefix)
# Wine keeps its server's socket under TMPDIR, and the menu entries and icons
# it makes for what the installer puts in the Start menu under XDG_DATA_HOME
# and XDG_CONFIG_HOME: all in the build tree, with the prefix.
set(wine_env "WINEPREFIX=${wine_prefix};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEARCH=win64"
             "TMPDIR=${wine_prefix}-tmp;XDG_DATA_HOME=${wine_prefix}-tmp/data;XDG_CONFIG_HOME=${wine_prefix}-tmp/config")
add_test(NAME windows.wine_prefix_up COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/win32/wine-prefix.sh up)
add_test(NAME windows.wine_prefix_down COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/win32/wine-prefix.sh down)
set_tests_properties(windows.wine_prefix_up PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${wine_env}")
set_tests_properties(windows.wine_prefix_down PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${wine_env}")

# One test a program: listing the cases through wine would cost a wine start each.
function(windows_test name)
  add_test(NAME windows.${name} COMMAND ${ARGN})
  set_tests_properties(windows.${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_env}")
endfunction()

add_executable(world_tests ${world_test_sources})
target_link_libraries(world_tests PRIVATE kwreplay kwworld gtest_main)
target_compile_definitions(world_tests PRIVATE LONG_REPLAY_DIR="${long_replay_dir}")
target_link_options(world_tests PRIVATE -static)
windows_test(world_tests world_tests)

add_executable(render_call_tests ${render_call_test_sources} $<TARGET_OBJECTS:kwrender_calls>)
target_link_libraries(render_call_tests PRIVATE kwworld kwrender_calls gtest_main)
target_link_options(render_call_tests PRIVATE -static)
windows_test(render_call_tests render_call_tests)

add_executable(shell_tests ${shell_test_sources} $<TARGET_OBJECTS:kwrender_calls>)
target_link_libraries(shell_tests PRIVATE kwnull kwshell kwworld kwrender_calls gtest_main)
target_link_options(shell_tests PRIVATE -static)
windows_test(shell_tests shell_tests)

# The Win32 layer's window procedure, on a window of its own.
add_executable(win32_layer_tests win32/test_win32_layer.cpp)
target_link_libraries(win32_layer_tests PRIVATE kwwin32 kwshell kwrender kwworld gtest_main)
target_link_options(win32_layer_tests PRIVATE -static)
windows_test(win32_layer_tests win32_layer_tests)

# A Windows with no XInput at all: wine's own DLLs taken away (and the loads
# by full path, as on Windows 7 without its update, find none either).
set(no_xinput_env "${wine_env}")
string(REPLACE "WINEDLLOVERRIDES=mscoree,mshtml=" "WINEDLLOVERRIDES=mscoree,mshtml,xinput1_1,xinput1_2,xinput1_3,xinput1_4,xinput9_1_0="
       no_xinput_env "${no_xinput_env}")
windows_test(no_xinput win32_layer_tests --gtest_filter=Win32XInput*)
set_tests_properties(windows.no_xinput PROPERTIES ENVIRONMENT "${no_xinput_env};KW_NO_XINPUT=1")

# The game on a steady clock (win32/steady_clock.c), for the end-to-end cases
# that walk past critters: the game's own code, with its counter and buffer
# swaps redirected at its start.
kwshooter_executable(kwshooter_steady win32/steady_clock.c)

# What Windows reads from the programs' files: version resource, manifest, icon.
add_executable(pe_probe win32/pe_probe.cpp)
target_link_libraries(pe_probe PRIVATE version)
target_link_options(pe_probe PRIVATE -static)
windows_test(resources sh ${CMAKE_CURRENT_SOURCE_DIR}/win32/resources.sh $<TARGET_FILE:pe_probe> ${PROJECT_VERSION}
             ${PROJECT_SOURCE_DIR}/packaging/icons/kwshooter.ico $<TARGET_FILE:kwshooter> $<TARGET_FILE:kwsim>)

# The programs that ship, as linked and as stripped for shipping, and the zip
# and the installer come out as the same bytes every time (Ninja names the
# steps that make the programs).
if(CMAKE_GENERATOR STREQUAL "Ninja")
  add_test(NAME windows.same_bytes COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/win32/same-bytes.sh ${CMAKE_BINARY_DIR}
           ${CMAKE_CURRENT_BINARY_DIR}/same-bytes ${PROJECT_SOURCE_DIR}/packaging/windows/make-packages.sh
           shell/kwshooter.exe tools/kwsim.exe shipped/kwshooter.exe shipped/kwsim.exe)
endif()

# The portable zip, as made by ./dev.sh windows, with the notices of what the
# game links (as the link's map shows it).
add_test(NAME windows.zip COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/win32/zip.sh
         ${CMAKE_BINARY_DIR}/kwshooter-${PROJECT_VERSION}-windows-x64.zip ${CMAKE_BINARY_DIR}/shipped/kwshooter.exe
         ${CMAKE_CURRENT_BINARY_DIR}/zip ${PROJECT_SOURCE_DIR}/packaging/notices/check-notices.sh
         ${CMAKE_BINARY_DIR}/kwshooter.map)

# The golden replays: kwsim.exe's output, byte for byte the committed one.
file(GLOB golden_replays CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/replays/*.replay)
foreach(replay ${golden_replays})
  get_filename_component(name ${replay} NAME_WE)
  windows_test(replay.${name} sh -c "wine \"$1\" \"$2\" | cmp - \"$3\""
               sh $<TARGET_FILE:kwsim> ${replay} ${CMAKE_CURRENT_SOURCE_DIR}/replays/${name}.expected.jsonl)
endforeach()

# The import table of kwshooter.exe names only DLLs that come with Windows.
windows_test(system_dlls_only sh ${CMAKE_CURRENT_SOURCE_DIR}/win32/system-dlls.sh $<TARGET_FILE:kwshooter>)

# End to end: kwshooter.exe under wine in a private Xvfb with a window manager,
# driven by XTEST keys and checked on screenshots (png_probe from the Linux build,
# and its kwsim for the pictures a case compares with).
set(KW_LINUX_BUILD "" CACHE PATH "The Linux build whose png_probe the end-to-end tests use")
# The cases that the Linux game runs are run here as they are; fullscreen, the
# installer and a minimise that must hold have cases of their own.
if(KW_LINUX_BUILD)
  foreach(case window scroll death close minimise minimise_held fullscreen_question fullscreen fullscreen_behind installer
               installer_running ghost)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e/${case}.sh)
      set(script ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e/${case}.sh)
    else()
      set(script ${CMAKE_CURRENT_SOURCE_DIR}/e2e/${case}.sh)
    endif()
    windows_test(e2e.${case} ${support}/with-xvfb.sh bash ${script})
    set_tests_properties(windows.e2e.${case} PROPERTIES TIMEOUT 90 RUN_SERIAL TRUE
      ENVIRONMENT "${wine_env};KWSHOOTER=${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e/kwshooter-wine.sh;KWSHOOTER_EXE=$<TARGET_FILE:kwshooter>;KWSHOOTER_STEADY_EXE=$<TARGET_FILE:kwshooter_steady>;PNG_PROBE=${KW_LINUX_BUILD}/tests/png_probe;KWSIM=${KW_LINUX_BUILD}/tools/kwsim;INSTALLER=${CMAKE_BINARY_DIR}/kwshooter-${PROJECT_VERSION}-setup.exe;NOTICES=${CMAKE_BINARY_DIR}/NOTICES.txt;VERSION=${PROJECT_VERSION};PE_PROBE=$<TARGET_FILE:pe_probe>;ICON=${PROJECT_SOURCE_DIR}/packaging/icons/kwshooter.ico;WORK=${CMAKE_CURRENT_BINARY_DIR}/e2e-${case}")
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/e2e-${case})
  endforeach()
  # And with no XInput at all, the game starts and plays by keyboard.
  # The pauses the game's clock stands still through, checked on the game's own
  # world lines (there is no kwplay on Windows to record it).
  foreach(pause minimise question switch move)
    windows_test(e2e.pause_${pause} ${support}/with-xvfb.sh bash
                 ${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e/pause.sh ${pause})
    set_tests_properties(windows.e2e.pause_${pause} PROPERTIES TIMEOUT 90 RUN_SERIAL TRUE
      ENVIRONMENT "${wine_env};KWSHOOTER=${CMAKE_CURRENT_SOURCE_DIR}/win32/e2e/kwshooter-wine.sh;KWSHOOTER_EXE=$<TARGET_FILE:kwshooter>;PNG_PROBE=${KW_LINUX_BUILD}/tests/png_probe;WORK=${CMAKE_CURRENT_BINARY_DIR}/e2e-pause_${pause}")
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/e2e-pause_${pause})
  endforeach()
  windows_test(e2e.no_xinput ${support}/with-xvfb.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scroll.sh)
  get_test_property(windows.e2e.scroll ENVIRONMENT scroll_env)
  string(REPLACE "${wine_env}" "${no_xinput_env}" scroll_env "${scroll_env}")
  string(REPLACE "e2e-scroll" "e2e-no_xinput" scroll_env "${scroll_env}")
  set_tests_properties(windows.e2e.no_xinput PROPERTIES TIMEOUT 90 RUN_SERIAL TRUE ENVIRONMENT "${scroll_env}")
endif()

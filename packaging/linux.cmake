# Installing and packaging the game for Linux desktops (included by the top level).
include(GNUInstallDirs)
# What a desktop needs besides the program: its menu entry and icon, its
# software-centre entry, its manual page and, for the package, the copyright
# and changelog that Debian expects.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kwshooter.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.example.kwshooter.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/kwshooter.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/kwshooter-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kwshooter.png)
endforeach()
# Compressed as Debian's policy asks (gzip -9n: no name or time stamp inside).
foreach(doc kwshooter.6 changelog)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${doc}.gz
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${doc} > ${CMAKE_CURRENT_BINARY_DIR}/${doc}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${doc} VERBATIM)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/kwshooter.6.gz
                                              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kwshooter.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB in the build directory: a Debian package of the game. Debian
# keeps games in /usr/games: ./dev.sh package configures CMAKE_INSTALL_BINDIR so.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kwshooter)
set(CPACK_PACKAGE_CONTACT "KW Shooter developers <kwshooter@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small single-level 2D side-scrolling platform shooter")
set(CPACK_PACKAGE_DESCRIPTION "Run a corridor of sixteen platforms where gravity pulls toward the nearer\nwall, and shoot the critters that walk at you. OpenGL 1.1 in an SDL2 window.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the runtime libraries, from the binary itself
# The stroke font and SDL's windows need X; Mesa's drivers draw when no GPU driver does.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL Unspecified)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
# Then the package made is checked: its copyright names every library that the
# game links, and the game links each of them dynamically.
set(CPACK_KW_NOTICES_DIR ${PROJECT_SOURCE_DIR}/packaging/notices)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/notices/check-deb.cmake)
include(CPack)

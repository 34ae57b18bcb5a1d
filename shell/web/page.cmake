# The game's page as emcc is given it (build/.../shell/web/shell.html): shell.html with its
# loader (loader.js) in it, and the share of the page that the game's window takes as the C++
# has it (shell/window_share.h), with which the page sizes the canvas before the game has
# loaded. One file: an extra request would come before the game's.
# (file(STRINGS) gives the line's ; as \;.)
file(STRINGS ${PROJECT_SOURCE_DIR}/shell/window_share.h share_line REGEX "^constexpr float windowShareOfDesktop = ")
if(NOT share_line MATCHES "^constexpr float windowShareOfDesktop = (0\\.([0-9])([0-9]?)([0-9]*))f\\\\;$")
  message(FATAL_ERROR "shell/window_share.h: no line \"constexpr float windowShareOfDesktop = 0.NNf;\" for the page")
endif()
set(KW_WINDOW_SHARE ${CMAKE_MATCH_1})
# The same as a percentage, for the page's style (0.8: 80).
set(KW_WINDOW_PERCENT "${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
if("${CMAKE_MATCH_3}" STREQUAL "")
  string(APPEND KW_WINDOW_PERCENT 0)
endif()
if(NOT "${CMAKE_MATCH_4}" STREQUAL "")
  string(APPEND KW_WINDOW_PERCENT ".${CMAKE_MATCH_4}")
endif()
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/loader.js KW_PAGE_LOADER)
string(CONFIGURE "${KW_PAGE_LOADER}" KW_PAGE_LOADER @ONLY)
configure_file(shell.html shell.html @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/shell/window_share.h ${CMAKE_CURRENT_SOURCE_DIR}/loader.js)

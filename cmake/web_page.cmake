# The browser page: the game on the page's platform (platform/web), linked with Asyncify so that
# the program can be suspended at its wait points, then put together with the page's script,
# template and sound worklet into one HTML file, QUINZELOT_PAGE_OUTPUT.
set(QUINZELOT_PAGE_OUTPUT "${CMAKE_BINARY_DIR}/quinzelot.html" CACHE FILEPATH
    "Where the browser page is written")
find_program(NODE_EXECUTABLE node REQUIRED)

add_executable(quinzelot_page ${CMAKE_SOURCE_DIR}/app/page/page_main.cpp)
quinzelot_warnings(quinzelot_page)
target_link_libraries(quinzelot_page PRIVATE app platform_web)
target_link_options(quinzelot_page PRIVATE
  -sASYNCIFY=1 "-sASYNCIFY_IMPORTS=['quinzelot_page_suspend']"
  -sMODULARIZE=1 -sEXPORT_NAME=createQuinzelot -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1 "-sEXPORTED_RUNTIME_METHODS=['FS']" -sEXIT_RUNTIME=0
  -sINITIAL_MEMORY=8388608)
set_target_properties(quinzelot_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(page_dir ${CMAKE_SOURCE_DIR}/platform/web/page)
# The constants the page's script shares with the program are read from here.
set(bridge_header ${CMAKE_SOURCE_DIR}/platform/web/page_bridge.h)
add_custom_command(
  OUTPUT ${QUINZELOT_PAGE_OUTPUT}
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/assemble-page.mjs
          ${page_dir}/page.html ${CMAKE_BINARY_DIR}/quinzelot_page.js
          ${CMAKE_BINARY_DIR}/quinzelot_page.wasm ${page_dir}/sound_worklet.js
          ${bridge_header} ${page_dir}/page.js ${QUINZELOT_PAGE_OUTPUT}
  DEPENDS quinzelot_page ${CMAKE_SOURCE_DIR}/tools/assemble-page.mjs ${page_dir}/page.html
          ${page_dir}/sound_worklet.js ${bridge_header} ${page_dir}/page.js
  COMMENT "Putting the browser page together")
add_custom_target(quinzelot_page_html ALL DEPENDS ${QUINZELOT_PAGE_OUTPUT})

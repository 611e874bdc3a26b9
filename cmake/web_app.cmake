# The page's app (included by CMakeLists.txt in the browser build): arbook.html from tools/web/shell.html,
# with arbook.js and arbook.wasm beside it and the content in arbook.data.
add_executable(arbook src/app/web/main.cpp)
target_link_libraries(arbook PRIVATE arbook_all)
set_target_properties(arbook PROPERTIES SUFFIX ".html")
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
target_link_options(arbook PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  # Memory grows as scenes need it; with threads the page's own JavaScript then reads it a little slower
  # (emscripten's warning says so), which the app's few JavaScript calls do not feel.
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -Wno-pthreads-mem-growth
  -fexceptions
  # The workers (the store's calls, the tracker's searches) are threads; the page needs COOP/COEP headers.
  -pthread -sPTHREAD_POOL_SIZE=4
  # The store through `arbook serve`: the remote backend's requests are the browser's (emscripten's fetch).
  -sFETCH=1
  -sEXIT_RUNTIME=0 -sERROR_ON_UNDEFINED_SYMBOLS=0 -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal
  # This emscripten's HTML minifier call is broken (it passes a list as one argument): the page stays as written.
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/tools/web/shell.html" -sMINIFY_HTML=0
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/tools/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${font}@${font}")
set_property(TARGET arbook APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/shell.html
             ${CMAKE_SOURCE_DIR}/tools/web/pre.js)

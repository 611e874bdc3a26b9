# The browser build (./x web: emcmake with Debian's emscripten). The same folders of src/ and the same
# library targets as the desktop build, with three differences:
#   - the C libraries are emscripten builds of Debian's sources (tools/web/build_libs.sh, ARBOOK_WEB_LIBS),
#     the header-only ones Debian's own headers, the rest (WebGL 2, OpenAL, HTML5 events) emscripten's;
#   - each folder's web/ subfolder joins its library, and the desktop-only files below stay out;
#   - the command is src/app/web/browser_main.cpp, linked into arbook.html/.js/.wasm with the content.
set(ARBOOK_WEB ON)
if(NOT ARBOOK_WEB_LIBS)
  message(FATAL_ERROR "ARBOOK_WEB_LIBS names no library folders: build with ./x web")
endif()

# Debian's header-only libraries, each linked into one folder of headers (not all of /usr/include, whose
# system headers are the desktop's).
set(debian_headers ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${debian_headers})
foreach(h glm nlohmann tiny_gltf.h stb CLI)
  file(CREATE_LINK /usr/include/${h} ${debian_headers}/${h} SYMBOLIC)
endforeach()
# The tracker reads a built tracker file's page models (OpenCV types) in code the browser build keeps; OpenCV
# itself is not in this build yet, so its headers are Debian's and the page recogniser's files stay out. The
# content's tracker data is JSON; a built tracker file would reach OpenCV's missing code and stop the page.
file(CREATE_LINK /usr/include/opencv4/opencv2 ${debian_headers}/opencv2 SYMBOLIC)
# The store settings check connection strings with libpq's parser; the browser build has no PostgreSQL.
foreach(h libpq-fe.h postgres_ext.h pg_config_ext.h)
  file(CREATE_LINK /usr/include/postgresql/${h} ${debian_headers}/${h} SYMBOLIC)
endforeach()

function(arbook_web_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(l ${ARGN})
    set(found "")
    foreach(p ${ARBOOK_WEB_LIBS})
      if(EXISTS ${p}/lib/lib${l}.a)
        set(found ${p}/lib/lib${l}.a)
        target_include_directories(${name} SYSTEM INTERFACE ${p}/include)
      endif()
    endforeach()
    if(NOT found)
      message(FATAL_ERROR "no web build of lib${l}.a in ARBOOK_WEB_LIBS")
    endif()
    list(APPEND libs ${found})
  endforeach()
  target_link_libraries(${name} INTERFACE ${libs})
endfunction()

add_library(web_debian_headers INTERFACE)
# cmake/web_compat: the standard headers emscripten 3.1.6's libc++ lacks or has in part.
target_include_directories(web_debian_headers SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/cmake/web_compat ${debian_headers}
                           ${debian_headers}/stb)
foreach(t glm::glm nlohmann_json::nlohmann_json CLI11::CLI11 TinyGLTF::TinyGLTF PkgConfig::PQ OpenSSL::SSL
          OpenSSL::Crypto PkgConfig::FFMPEG PkgConfig::SDL2 PkgConfig::GLES)
  add_library(${t} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${t} INTERFACE web_debian_headers)
endforeach()
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
target_compile_options(Threads::Threads INTERFACE -pthread)
target_link_options(Threads::Threads INTERFACE -pthread)
arbook_web_target(SQLite::SQLite3 sqlite3)
arbook_web_target(PkgConfig::SODIUM sodium)
arbook_web_target(PNG::PNG png16 z)
arbook_web_target(Freetype::Freetype freetype)
foreach(p ${ARBOOK_WEB_LIBS})
  if(EXISTS ${p}/include/freetype2)
    target_include_directories(Freetype::Freetype SYSTEM INTERFACE ${p}/include/freetype2)
  endif()
endforeach()
arbook_web_target(PkgConfig::OPENAL sndfile)
target_link_libraries(PkgConfig::OPENAL INTERFACE -lopenal)
set(OpenCV_LIBS "")

# Desktop-only files: the browser's stand-ins are in the web/ subfolders (or the parts are not in this build:
# the HTTPS server, the page recogniser, PostgreSQL).
set(ARBOOK_WEB_EXCLUDE
  platform/cloud/postgres_store.cpp platform/cloud/postgres_backend.cpp
  platform/cloud_http/server.cpp platform/cloud_http/web_files.cpp platform/cloud_http/beast_transport.cpp
  platform/device/sdl_window.cpp
  platform/render/gl/gl_context.cpp
  platform/video/ffmpeg_clip.cpp
  platform/tracker/camera_sources.cpp platform/tracker/chosen_camera.cpp platform/tracker/image_backend.cpp
  platform/tracker/image_tracker.cpp platform/tracker/page_aligner.cpp platform/tracker/page_art.cpp
  platform/tracker/page_detector.cpp platform/tracker/page_model.cpp platform/tracker/page_pose.cpp
  platform/tracker/synthetic_book.cpp platform/tracker/synthetic_camera.cpp platform/tracker/tracker_check.cpp
  platform/tracker/feature_index.cpp platform/tracker/tracker_session.cpp
  app/desktop_platform.cpp app/tracker_tool.cpp app/serve.cpp app/admin.cpp app/command.cpp app/demo.cpp
  app/scene_gallery.cpp app/contact_sheet.cpp)

# Coroutines that resume one another (symmetric transfer) need WebAssembly's tail calls.
add_compile_options(-mtail-call)
# The coroutines compile against the experimental names (cmake/web_compat/coroutine), which clang 14 warns of.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The desktop's EGL display and surface, and SDL2's window, have no counterpart on a canvas.
set_source_files_properties(src/platform/render/gl/web/gl_context.cpp src/platform/render/gl/gl_backend.cpp
                            src/platform/device/web/sdl_window.cpp PROPERTIES COMPILE_OPTIONS -Wno-unused-private-field)
# Exceptions are caught (the store's errors, the JSON reader's): emscripten's own scheme, as this emscripten's
# libraries are built for it.
add_compile_options(-fexceptions)

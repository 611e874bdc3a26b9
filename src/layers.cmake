# The layers of src/: one line per folder, naming the folders it may use (their own uses come with
# them). Lower folders first; a folder may only name folders declared above it, so the table is the
# direction and can have no cycle. The build links each folder's library to exactly these, and the
# "layers" test fails on an #include against them.
#
# A new folder is one line above src/app's, e.g.   arbook_folder(worlds  ar interaction)
# (src/app, the command that registers every folder, may use all folders above it).

arbook_folder(platform/core)
arbook_folder(platform/physics    platform/core)
arbook_folder(platform/routines   platform/core)
arbook_folder(platform/tweens     platform/core)
arbook_folder(platform/cloud      platform/core)
arbook_folder(platform/cloud_http platform/cloud)
arbook_folder(platform/audio      platform/core)
arbook_folder(platform/timeline   platform/audio)
arbook_folder(platform/animation  platform/audio)
arbook_folder(platform/render     platform/animation)
arbook_folder(platform/render/gl  platform/render)
arbook_folder(platform/terrain    platform/physics platform/render)
arbook_folder(platform/particles  platform/physics platform/render)
arbook_folder(platform/video      platform/audio platform/render)
arbook_folder(platform/device     platform/render)
arbook_folder(platform/ui         platform/device platform/tweens)
arbook_folder(platform/tracker    platform/device)

arbook_folder(interaction  platform/physics platform/ui)
arbook_folder(accounts     platform/audio platform/cloud platform/ui)
arbook_folder(vr           interaction platform/device platform/routines platform/timeline platform/video)
arbook_folder(ar           interaction vr accounts platform/particles platform/timeline platform/tracker platform/video)
arbook_folder(shell        vr platform/tracker)
arbook_folder(effects      ar)
arbook_folder(video360     ar)
arbook_folder(capture      ar)
arbook_folder(worlds       effects capture platform/animation platform/terrain)

arbook_top_folder(app)

# The libraries behind the engine layer, each wrapped by one folder. GLM, the JSON library and threads are
# for every folder (CMakeLists.txt's arbook_deps); the tests, benchmarks and tools may use any of these.
arbook_third_party(platform/cloud      HEADERS sqlite3.h sodium libpq-fe.h
                                       LIBS SQLite::SQLite3 PkgConfig::SODIUM PkgConfig::PQ)
arbook_third_party(platform/cloud_http HEADERS boost/ openssl/ LIBS OpenSSL::SSL OpenSSL::Crypto)
arbook_third_party(platform/audio      HEADERS AL/ sndfile.h      LIBS PkgConfig::OPENAL)
arbook_third_party(platform/video      HEADERS libav libsw        LIBS PkgConfig::FFMPEG)
arbook_third_party(platform/render     HEADERS png.h tiny_gltf.h  LIBS PNG::PNG TinyGLTF::TinyGLTF)
arbook_third_party(platform/render/gl  IN_INTERFACE HEADERS EGL/ GLES ft2build.h FT_ freetype
                                       LIBS PkgConfig::GLES Freetype::Freetype)
arbook_third_party(platform/device     HEADERS SDL              LIBS PkgConfig::SDL2)
arbook_third_party(platform/tracker    IN_INTERFACE HEADERS opencv2/         LIBS ${OpenCV_LIBS})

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
arbook_folder(platform/audio      platform/core)
arbook_folder(platform/timeline   platform/audio)
arbook_folder(platform/animation  platform/audio)
arbook_folder(platform/render     platform/core)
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

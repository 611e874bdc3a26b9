/*
 * Translates between the three viewing modes, their names and the two flags that store them.
 */
#include "vr/xr_helper.h"

namespace arbook {

void XRHelper::SetViewingMode(ViewingMode mode) {
    switch (mode) {
        case ViewingMode::FullScreen:
            // mixedMode keeps its old value here, which does no harm because CurrentViewingMode
            // tests IsStereo first.
            SetStereoMode(false);
            break;
        case ViewingMode::Headset:
            mixedMode = false;
            SetStereoMode(true);
            break;
        case ViewingMode::Mixed:
            SetStereoMode(true);
            mixedMode = true;
            break;
    }
}

ViewingMode XRHelper::CurrentViewingMode() {
    if (!IsStereo) return ViewingMode::FullScreen;
    return mixedMode ? ViewingMode::Mixed : ViewingMode::Headset;
}

bool XRHelper::ParseViewingMode(const std::string& name, ViewingMode& out) {
    // Comparing against ViewingModeName keeps parsing and printing in step. The match is exact, so
    // "Headset" fails, and `out` is then left untouched.
    for (ViewingMode m : {ViewingMode::FullScreen, ViewingMode::Headset, ViewingMode::Mixed}) {
        if (name == ViewingModeName(m)) {
            out = m;
            return true;
        }
    }
    return false;
}

const char* XRHelper::ViewingModeName(ViewingMode mode) {
    switch (mode) {
        case ViewingMode::FullScreen: return "fullscreen";
        case ViewingMode::Headset: return "headset";
        case ViewingMode::Mixed: return "mixed";
    }
    // Reached only by a value outside the enumerators.
    return "fullscreen";
}

}  // namespace arbook

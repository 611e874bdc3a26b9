/*
 * Holds the frame rate, URL opener and streaming folder in one static state that the static
 * methods share. Opening an address checks it first and then passes it to the current opener;
 * either failure is logged and returned as false.
 */
#include "platform/device/application.h"

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook {

namespace {
struct State {
    int targetFrameRate = -1;
    std::unique_ptr<UrlOpener> opener = std::make_unique<RecordingUrlOpener>();
    std::filesystem::path streaming;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

int Application::targetFrameRate() { return S().targetFrameRate; }
// Zero and negative rates are stored as -1, so setting 0 reads back as -1.
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps > 0 ? fps : -1; }

bool Application::OpenURL(const std::string& url) {
    std::string why;
    if (!IsOpenableUrl(url, &why)) {
        Log::Warning("OpenURL refused \"" + url + "\": " + why);
        return false;
    }
    std::string error;
    if (!S().opener->Open(url, error)) {
        Log::Warning("OpenURL could not open \"" + url + "\": " + error);
        return false;
    }
    return true;
}

void Application::SetUrlOpener(std::unique_ptr<UrlOpener> opener) {
    // Null falls back to a recording opener, so the pointer is never left empty and OpenURL can
    // use it unchecked.
    S().opener = opener ? std::move(opener) : std::make_unique<RecordingUrlOpener>();
}

std::vector<std::string> Application::OpenedUrls() {
    auto* rec = dynamic_cast<RecordingUrlOpener*>(S().opener.get());
    return rec ? rec->opened : std::vector<std::string>{};
}

std::string Application::persistentDataPath() { return Paths::Data().string(); }

std::string Application::streamingAssetsPath() {
    return (S().streaming.empty() ? Paths::Content() / "streaming" : S().streaming).string();
}

void Application::SetStreamingAssetsPath(std::filesystem::path dir) { S().streaming = std::move(dir); }

// Replacing the opener also discards the addresses recorded so far.
void Application::Reset() {
    S().targetFrameRate = -1;
    S().opener = std::make_unique<RecordingUrlOpener>();
    S().streaming.clear();
}

}  // namespace arbook

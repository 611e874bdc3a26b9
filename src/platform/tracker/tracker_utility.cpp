/*
 * Turns tracker file names into checked paths and copies packaged files out to ordinary ones
 * without doing so inside the request. ExtractAsset queues a request stamped with the current
 * frame; the service's scheduler step later takes the requests of earlier frames, copies each file
 * and hands the resulting path to the callback. The queue sits in one service object for the whole
 * process, which the pending count, the cancel call and the engine reset all work on.
 */
#include "platform/tracker/tracker_utility.h"

#include "platform/device/application.h"

#include <memory>
#include <system_error>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/paths.h"
#include "platform/core/time.h"

namespace arbook {
namespace {

// hasOwner is kept apart from the weak pointer because an empty weak pointer alone cannot tell "no
// owner was given" from "the owner is gone".
struct Extraction {
    std::string file;
    std::function<void(const std::string&)> done;
    std::weak_ptr<const Object> owner;
    bool hasOwner = false;
    int requestedInFrame = 0;
};

// Copies the file, writing under a temporary name first so a failed copy never leaves a partial file
// where a finished one is expected. "" with a logged error on failure.
std::string CopyOut(const std::string& file) {
    namespace fs = std::filesystem;
    fs::path source;
    std::string error;
    if (!TrackerUtility::PackagedPath(file, source, error)) {
        Log::Error("Cannot extract packaged file \"" + file + "\": " + error);
        return "";
    }
    // The error_code overloads report failures here instead of throwing out of the scheduler step.
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        Log::Error("Cannot extract packaged file \"" + file + "\": it is not in the package (" + source.string() +
                   ")");
        return "";
    }
    // The package's subfolders are kept: "tracker/./Pages.json" ends up as tracker/Pages.json
    // under the extracted folder.
    fs::path target = TrackerUtility::ExtractedFolder() / fs::path(file).lexically_normal();
    fs::create_directories(target.parent_path(), ec);
    fs::path partial = target;
    // += adds to the file name without a separator, giving "Pages.json.part" beside the target, so
    // the rename stays within one folder.
    partial += ".part";
    if (!ec) fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        Log::Error("Cannot extract packaged file \"" + file + "\" to \"" + target.string() + "\": " + ec.message());
        return "";
    }
    return target.string();
}

class ExtractService : public EngineService {
public:
    std::vector<Extraction> pending;

    void SchedulerStep() override {
        if (pending.empty()) return;
        std::vector<Extraction> due;
        std::vector<Extraction> later;
        // The strict comparison makes a request from frame 10 wait until frame 11, even if this
        // step has yet to run in frame 10.
        for (auto& e : pending) (e.requestedInFrame < Time::frameCount ? due : later).push_back(std::move(e));
        // The queue is settled before any callback runs, so a callback may call ExtractAsset
        // again; the new request joins pending and does not disturb the loop over due.
        pending = std::move(later);
        for (auto& e : due) {
            if (e.hasOwner) {
                // The locked pointer holds the owner through the copy and the callback. With a
                // dead owner the file is not copied either.
                auto owner = e.owner.lock();
                if (!owner || !owner->IsAlive()) continue;
            }
            std::string path = CopyOut(e.file);
            if (e.done) e.done(path);
        }
    }
    void Reset() override { pending.clear(); }
};

// Never deleted, so the pointer given to the engine stays valid up to process exit.
ExtractService& Service() {
    static ExtractService* service = new ExtractService();  // the engine keeps a pointer for the process
    return *service;
}

}  // namespace

// ExtractAsset calls this for every request, so AddService has to accept the same object
// repeatedly.
void RegisterTrackerUtilityService() { Engine::Get().AddService(&Service(), ServiceOrder::kTrackerUtility); }

// The app package's streaming assets: the same folder the desktop branch of tracker loading reads.
std::filesystem::path TrackerUtility::PackagedFolder() { return Application::streamingAssetsPath(); }

bool TrackerUtility::PackagedPath(const std::string& file, std::filesystem::path& out, std::string& error) {
    std::filesystem::path p(file);
    if (file.empty()) {
        error = "the packaged file name is empty";
        return false;
    }
    // On Windows "C:x" and "/x" are not absolute, yet joining them to the folder would drop part
    // or all of it, hence the two root tests.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        error = "a packaged file is named relative to the package, not as \"" + file + "\"";
        return false;
    }
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused although it would stay
    // inside.
    for (const auto& part : p)
        if (part == "..") {
            error = "a packaged file name may not climb out of the package (\"" + file + "\")";
            return false;
        }
    out = PackagedFolder() / p.lexically_normal();
    return true;
}

bool TrackerUtility::TrackerDataPath(bool packaged, const std::string& file, std::filesystem::path& out,
                                     std::string& error) {
    if (packaged) return PackagedPath(file, out, error);
    std::filesystem::path p(file);
    if (!p.is_absolute()) {
        error = "tracker data stored by absolute path is named by one, not as \"" + file + "\"";
        return false;
    }
    out = p.lexically_normal();
    return true;
}

std::filesystem::path TrackerUtility::ExtractedFolder() { return Paths::Data() / "extracted"; }

void TrackerUtility::ExtractAsset(const std::string& file, std::function<void(const std::string& path)> done,
                                  const Object* owner) {
    RegisterTrackerUtilityService();
    Extraction e;
    e.file = file;
    e.done = std::move(done);
    if (owner) {
        // If no shared_ptr holds the owner this is empty, and the request is later dropped as if
        // the owner had died.
        e.owner = owner->weak_from_this();
        e.hasOwner = true;
    }
    e.requestedInFrame = Time::frameCount;
    Service().pending.push_back(std::move(e));
}

std::size_t TrackerUtility::PendingExtractions() { return Service().pending.size(); }

void TrackerUtility::CancelExtractions() { Service().pending.clear(); }

}  // namespace arbook

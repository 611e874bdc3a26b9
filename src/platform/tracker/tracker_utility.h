#pragma once
// The tracker's file utilities: where packaged files lie, and copying a packaged file out to an ordinary file.
//
// The package is the streaming-assets folder (Application::streamingAssetsPath(), content/streaming on the
// desktop), so a packaged name such as "tracker/Pages.json" is content/streaming/tracker/Pages.json.
// A packaged name is always relative and never climbs out of the package.
#include <filesystem>
#include <functional>
#include <string>

namespace arbook {

class Object;

class TrackerUtility {
public:
    // The folder packaged files are named relative to (the streaming assets).
    static std::filesystem::path PackagedFolder();
    // The ordinary-file path of a packaged name; false with the reason for an empty, absolute or climbing name.
    static bool PackagedPath(const std::string& file, std::filesystem::path& out, std::string& error);
    // The one check every tracker data name goes through, whatever the platform: a packaged name as
    // PackagedPath, an ordinary one only as an absolute path (a relative one would depend on where the app
    // was started). False with the reason otherwise.
    static bool TrackerDataPath(bool packaged, const std::string& file, std::filesystem::path& out,
                                std::string& error);
    // Where extracted files go: "extracted" in the persistent data folder, keeping their packaged names.
    static std::filesystem::path ExtractedFolder();

    // Copy a packaged file out to an ordinary file. The copy happens on a later frame (at its scheduler step,
    // before the routine runners) and `done` then gets the extracted file's path, or "" when it failed (the
    // reason is logged as an error). With an owner, `done` is dropped if the owner is dead by then.
    static void ExtractAsset(const std::string& file, std::function<void(const std::string& path)> done,
                             const Object* owner = nullptr);
    // Extractions requested and not yet finished.
    static std::size_t PendingExtractions();
    // Drop every pending extraction without calling back.
    static void CancelExtractions();
};

// Registers the service that finishes extractions (ExtractAsset also does it on first use).
void RegisterTrackerUtilityService();

}  // namespace arbook

/*
 * Copies packaged files into the persistent data folder one after another in a routine, and
 * changes scene only after the last one is written. Start launches Install, which takes its list
 * from RelativePaths and puts each entry through path checks, folder creation, an asynchronous
 * read and a write. The first step that fails is passed to ShowFailure and ends the routine.
 */
#include "shell/split_binary_manager.h"

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/application.h"
#include "platform/device/data_files.h"
#include "platform/device/packaged_files.h"
#include "platform/device/safe_path.h"
#include "platform/ui/text.h"

namespace arbook {

void SplitBinaryManager::Start() { StartRoutine(Install()); }

std::vector<std::string> SplitBinaryManager::RelativePaths() const {
    std::vector<std::string> paths;
    for (const auto& name : dataFileName) {
        paths.push_back("Vuforia/" + name + ".dat");
        paths.push_back("Vuforia/" + name + ".xml");
    }
    return paths;
}

void SplitBinaryManager::ShowFailure(const std::string& source, const std::string& target, const std::string& error) {
    if (uriText) uriText->text = "uri: " + source;
    if (targetFilePathText) targetFilePathText->text = "targetFilePath: " + target;
    if (errorText) errorText->text = "error: " + error;
    Log::Error("Tracker data not installed: " + source + " -> " + target + ": " + error);
}

Routine SplitBinaryManager::Install() {
    Log::Info("Application Persistent Data Path: " + Application::persistentDataPath());
    Log::Info("ANDROID");
    const std::string streaming = Application::streamingAssetsPath();
    const std::string data = Application::persistentDataPath();
    // Two names give four entries; an empty name list skips the loop and goes straight to
    // LoadScene.
    const std::vector<std::string> paths = RelativePaths();
    for (const std::string& rel : paths) {
        const std::string source = streaming + "/" + rel;
        const std::string target = data + "/" + rel;
        // Names come from scene data: neither copy may reach outside its folder.
        std::filesystem::path sourcePath, targetPath;
        std::string error;
        // SafeJoin checks the package side and Resolve the data side. The plain source and target
        // strings above serve only the failure message; the read uses sourcePath.
        if (!SafeJoin(streaming, rel, sourcePath, error) || !DataFiles::Resolve(rel, targetPath, &error)) {
            ShowFailure(source, target, error);
            co_return;
        }
        const std::string folder = std::filesystem::path(rel).parent_path().string();
        if (!DataFiles::DirectoryExists(folder) && !DataFiles::CreateDirectory(folder, &error)) {
            ShowFailure(source, target, error);
            co_return;
        }
        auto request = PackagedFiles::ReadAsync(sourcePath.string());
        Until readDone([request] { return request->isDone(); });  // named: see the note on Until
        co_await readDone;
        // Stopping here leaves the files of earlier entries in place, because nothing in this
        // routine removes them.
        if (!request->error().empty()) {
            ShowFailure(source, target, request->error());
            co_return;
        }
        if (!DataFiles::Write(rel, request->bytes(), &error)) {
            ShowFailure(source, target, error);
            co_return;
        }
    }
    Engine::Get().LoadScene(sceneName);
}

}  // namespace arbook

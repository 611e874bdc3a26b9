#pragma once
// The application's settings and folders, and opening web addresses.
//   persistentDataPath: the data folder (Paths::Data()).
//   streamingAssetsPath: the packaged files, Paths::Content()/"streaming" unless set.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/url_opener.h"

namespace arbook {

class Application {
public:
    // -1: the platform's default rate.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Hand a web address to the system. Only http, https and mailto addresses go out; any other is refused
    // with a warning ("OpenURL refused ...") and false.
    static bool OpenURL(const std::string& url);
    // Who opens addresses: the recording opener (default) or the system opener (the desktop app).
    static void SetUrlOpener(std::unique_ptr<UrlOpener> opener);
    // The addresses the recording opener got (empty with another opener).
    static std::vector<std::string> OpenedUrls();

    static std::string persistentDataPath();
    static std::string streamingAssetsPath();
    static void SetStreamingAssetsPath(std::filesystem::path dir);

    static void Reset();
};

}  // namespace arbook

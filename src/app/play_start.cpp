/*
 * Checks a script's "start" object, merges it into the play options where the command line left
 * gaps, and prepares the data folder and accounts for a run. ParseStart comes first: it fills a
 * PlayStart whose optionals stay empty for absent members, and ApplyStart copies those values
 * without checking them again. Camera paths stay relative until ApplyStart joins them to the
 * content folder. MakeAccounts works on whatever store the cloud settings name, so the data folder
 * has to be chosen before it is called. Failures come back as false or null with the reason in
 * error.
 */
#include "app/play_start.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "app/play.h"
#include "platform/cloud/password.h"
#include "platform/cloud/portal.h"
#include "platform/cloud/settings.h"
#include "platform/core/log.h"

namespace arbook::app {

namespace {

using nlohmann::json;

// A path inside the content folder: relative, with no ".." and no empty part.
bool IsContentPath(const std::string& path) {
    // An absolute path must be refused: joining one to the content folder with "/" would replace
    // that folder instead of extending it.
    if (path.empty() || path.front() == '/') return false;
    // A trailing slash gives an empty last part, so "clips/" is refused, as are "a/../b" and
    // "./a".
    for (const auto& part : std::filesystem::path(path))
        if (part == ".." || part == "." || part.empty()) return false;
    return true;
}

// regex_match covers the whole text, so "/dev/video0" and "/dev/video12" pass while
// "/dev/video1/x" and "/dev/video1234" do not.
bool IsDevice(const std::string& description) { return std::regex_match(description, std::regex("/dev/video[0-9]{1,3}")); }

// Fills out as it goes: a bad nickname returns false with the parent, password and earlier
// nicknames already stored. ParseStart drops the half-filled account in that case.
bool ParseAccount(const json& a, PlayAccount& out, std::string& error) {
    if (!a.is_object()) {
        error = "an account is {\"parent\": e-mail, \"password\": text, \"children\": [nicknames]}";
        return false;
    }
    // Unknown members are errors, so a misspelled "childs" is reported rather than silently giving
    // a parent without children.
    for (auto& [key, _] : a.items())
        if (key != "parent" && key != "password" && key != "children") {
            error = "unknown member \"" + key + "\" in an account (\"parent\", \"password\", \"children\")";
            return false;
        }
    // contains comes before each a[...] because reading a missing key of a const json is
    // undefined. Of the address itself only the "@" is checked.
    if (!a.contains("parent") || !a["parent"].is_string() || a["parent"].get<std::string>().find('@') == std::string::npos) {
        error = "an account needs \"parent\": an e-mail address";
        return false;
    }
    if (!a.contains("password") || !a["password"].is_string() || a["password"].get<std::string>().empty()) {
        error = "an account needs \"password\": the parent's password, as the script types it";
        return false;
    }
    out.parent = a["parent"].get<std::string>();
    out.password = a["password"].get<std::string>();
    if (a.contains("children")) {
        if (!a["children"].is_array()) {
            error = "\"children\" is a list of nicknames";
            return false;
        }
        for (const auto& c : a["children"]) {
            if (!c.is_string() || c.get<std::string>().empty()) {
                error = "\"children\" is a list of nicknames";
                return false;
            }
            out.children.push_back(c.get<std::string>());
        }
    }
    return true;
}

}  // namespace

// Clears out first, so nothing of an earlier start survives. After a failure out may hold the
// members read before the bad one, so use it only when this returns true.
bool ParseStart(const json& s, PlayStart& out, std::string& error) {
    out = {};
    if (!s.is_object()) {
        error = "\"start\" is an object: {\"scene\", \"mode\", \"camera\", \"headless\", \"dt\", \"seconds\", \"accounts\"}";
        return false;
    }
    // An absent key counts as success and leaves the optional empty. An empty text is refused,
    // because ApplyStart reads an empty option as "not given".
    auto text = [&](const char* key, std::optional<std::string>& into) {
        if (!s.contains(key)) return true;
        if (!s[key].is_string() || s[key].get<std::string>().empty()) {
            error = std::string("\"start\": \"") + key + "\" is a text";
            return false;
        }
        into = s[key].get<std::string>();
        return true;
    };
    for (auto& [key, _] : s.items())
        if (key != "scene" && key != "mode" && key != "camera" && key != "headless" && key != "dt" && key != "seconds" &&
            key != "accounts") {
            error = "unknown member \"" + key +
                    "\" in \"start\" (\"scene\", \"mode\", \"camera\", \"headless\", \"dt\", \"seconds\", \"accounts\")";
            return false;
        }
    if (!text("scene", out.scene) || !text("mode", out.mode) || !text("camera", out.camera)) return false;
    if (out.mode && *out.mode != "fullscreen" && *out.mode != "headset" && *out.mode != "mixed") {
        error = "\"start\": \"mode\" is \"fullscreen\", \"headset\" or \"mixed\"";
        return false;
    }
    if (out.camera) {
        const std::string& c = *out.camera;
        const bool synthetic = c.rfind("synthetic:", 0) == 0;
        // The prefix "synthetic:" is 10 characters long, so "synthetic:a/b.json" is checked as
        // "a/b.json", and a bare "synthetic:" leaves an empty path, which is refused. The device
        // test has to stand beside the path test, since a leading slash fails the latter.
        if (!IsDevice(c) && !IsContentPath(synthetic ? c.substr(10) : c)) {
            error = "\"start\": \"camera\" is synthetic:PATH or a video PATH of the content folder (relative, no \"..\"), "
                    "or /dev/videoN";
            return false;
        }
    }
    if (s.contains("headless")) {
        if (!s["headless"].is_boolean()) {
            error = "\"start\": \"headless\" is true or false";
            return false;
        }
        out.headless = s["headless"].get<bool>();
    }
    // The same bounds as the command line's, checked again there.
    if (s.contains("dt")) {
        // The range is tested on the double, before the value is narrowed to float. Whole numbers
        // count too, so 1 passes and 0 does not.
        if (!s["dt"].is_number() || !(s["dt"].get<double>() > 0 && s["dt"].get<double>() <= 1)) {
            error = "\"start\": \"dt\" is in (0, 1] seconds";
            return false;
        }
        out.dt = s["dt"].get<float>();
    }
    if (s.contains("seconds")) {
        // Unlike "dt", a length of 0 is accepted here.
        if (!s["seconds"].is_number() || !(s["seconds"].get<double>() >= 0 && s["seconds"].get<double>() <= kMaxPlaySeconds)) {
            error = "\"start\": \"seconds\" is from 0 to " + std::to_string(static_cast<int>(kMaxPlaySeconds));
            return false;
        }
        out.seconds = s["seconds"].get<float>();
    }
    if (s.contains("accounts")) {
        if (!s["accounts"].is_array()) {
            error = "\"start\": \"accounts\" is a list of accounts";
            return false;
        }
        for (const auto& a : s["accounts"]) {
            PlayAccount account;
            if (!ParseAccount(a, account, error)) {
                // Puts the member's name in front of ParseAccount's reason; the caller adds the
                // file and line.
                error = "\"start\": " + error;
                return false;
            }
            out.accounts.push_back(std::move(account));
        }
    }
    return true;
}

void ApplyStart(const PlayStart& s, PlayOptions& o) {
    // An empty string in the options means the command line did not set it, so only then does the
    // script's value go in.
    if (o.scene.empty() && s.scene) o.scene = *s.scene;
    if (o.mode.empty() && s.mode) o.mode = *s.mode;
    if (o.camera.empty() && s.camera) {
        const std::string& c = *s.camera;
        const auto content = std::filesystem::path(o.content);
        // With the content folder "content", "synthetic:a.json" becomes "synthetic:content/a.json"
        // and "a.mp4" becomes "content/a.mp4". A device path is kept as it is.
        if (IsDevice(c)) o.camera = c;
        else if (c.rfind("synthetic:", 0) == 0) o.camera = "synthetic:" + (content / c.substr(10)).string();
        else o.camera = (content / c).string();
    }
    // The script can only switch headless on: its false changes nothing, and a real-time run
    // ignores its true.
    if (s.headless && *s.headless && !o.realtime) o.headless = true;
    if (!o.dtGiven && s.dt) o.dt = *s.dt;
    // Frames and seconds both set the length, so either one shuts out the script's "seconds". The
    // comparisons with -1 catch callers that fill the options directly without the Given flags, as
    // WriteSceneGallery does with seconds.
    const bool lengthGiven = o.framesGiven || o.frames != -1 || o.secondsGiven || o.seconds != -1;
    if (!lengthGiven && s.seconds) o.seconds = *s.seconds;
}

std::unique_ptr<FreshDataFolder> FreshDataFolder::Make(std::string& error) {
    std::error_code ec;
    // mkdtemp replaces the six X's in this string in place, so pattern afterwards holds the name
    // of the folder it made. When there is no temporary folder, ec is set and mkdtemp is not
    // called.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "arbook-play-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        error = "no fresh data folder can be made in the temporary folder";
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<FreshDataFolder>(new FreshDataFolder(pattern));
}

FreshDataFolder::~FreshDataFolder() {
    // With an error code remove_all reports a failure instead of throwing, which matters in a
    // destructor. The result is ignored, so a folder that cannot be removed stays behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool MakeAccounts(const std::vector<PlayAccount>& accounts, std::string& error) {
    try {
        const auto settings = cloud::CloudSettings::Load();
        // A project's server keeps its accounts on its own store, where they are made (docs/serve.md).
        if (settings.Ok() && settings.Store().backend == "server") {
            Log::Info("Script: the store is the project's server, so the script's accounts are not made here");
            return true;
        }
        auto portal = cloud::Portal::Open(settings, "Secondary");
        // Any parent in the store stops the making of accounts, not just one named by the script.
        // A second run on the same data folder therefore adds nothing, warns about each script
        // parent that is absent, and still returns true.
        if (const auto parents = portal->Parents(); !parents.empty()) {
            for (const PlayAccount& a : accounts) {
                const bool there = std::any_of(parents.begin(), parents.end(),
                                               [&](const cloud::Account& p) { return p.email == a.parent; });
                if (!there)
                    Log::Warning("Script: the data folder's store has parents already, so the script's parent " +
                                 a.parent + " was not made there: its sign-in will fail");
            }
            return true;
        }
        for (const PlayAccount& a : accounts) {
            // The parent goes in first because AddChild names it by its e-mail. Accounts made
            // before a failing one are not taken back here.
            portal->CreateParent(a.parent, cloud::Secret(a.password));
            for (const std::string& child : a.children) portal->AddChild(a.parent, child);
            Log::Info("Script: parent " + a.parent + " made with " + std::to_string(a.children.size()) + " child" +
                      (a.children.size() == 1 ? "" : "ren"));
        }
    } catch (const std::exception& e) {
        // Catches failures from loading the settings and opening the store as well as from making
        // an account.
        error = std::string("the script's accounts cannot be made: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace arbook::app

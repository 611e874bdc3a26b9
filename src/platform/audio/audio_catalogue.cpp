/*
 * Builds the list of audio items from a JSON description and finds them by item name or clip file.
 * LoadFromContent runs the whole path: it reads the text, parses it, then replaces the clip
 * lengths with those measured from the sound files. Parse and Add both refuse a name that is
 * already present, since Find returns the first match. The lookups return pointers into items_, so
 * they hold only until that list changes.
 */
#include "platform/audio/audio_catalogue.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "platform/audio/media_description.h"
#include "platform/audio/sound_file.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace arbook {

bool AudioCatalogue::Parse(const std::string& text, const std::string& file, AudioCatalogue& out,
                           std::string& error) {
    AudioCatalogue result;
    bool ok = media::ReadDescription(text, file, [&](const nlohmann::json& root, const ReadContext& ctx) {
        media::OnlyKeys(root, ctx, {"format", "items"});
        if (!root.contains("items") || !root["items"].is_array())
            ctx.At("items").Fail("a list of audio items", root.contains("items") ? root["items"] : nlohmann::json());
        std::set<std::string> names;
        media::ForEachListed(root, ctx, "items", "a list of audio items", "an audio item {\"name\", \"clips\", ...}",
                             [&](const nlohmann::json& v, const ReadContext& at) {
            media::OnlyKeys(v, at, {"name", "clips", "volume", "pitch", "loop"});
            AudioItem item;
            media::ReadKey(v, at, "name", item.name, true);
            if (item.name.empty()) at.At("name").FailText("an audio item needs a name");
            // insert gives second as false when the name is already in the set, which catches
            // repeats without searching the items.
            if (!names.insert(item.name).second) at.At("name").FailText("audio item \"" + item.name + "\" is listed twice");
            if (!v.contains("clips") || !v["clips"].is_array() || v["clips"].empty())
                at.At("clips").Fail("a list of one or more clips", v.contains("clips") ? v["clips"] : nlohmann::json());
            media::ForEachListed(v, at, "clips", "a list of one or more clips", "a clip {\"file\", \"length\"}",
                                 [&](const nlohmann::json& cv, const ReadContext& c) {
                media::OnlyKeys(cv, c, {"file", "length"});
                AudioClipInfo clip;
                media::ReadKey(cv, c, "file", clip.file, true);
                // The length is optional: loading from content takes it from the file.
                if (cv.contains("length")) {
                    media::ReadKey(cv, c, "length", clip.length, true);
                    // The negated test also refuses NaN, which a plain "<= 0" would let through;
                    // the pitch check below works the same way.
                    if (!(clip.length > 0)) c.At("length").Fail("a length in seconds above 0", cv["length"]);
                }
                item.clips.push_back(std::move(clip));
            });
            media::ReadKey(v, at, "volume", item.volume);
            if (item.volume < 0 || item.volume > 1) at.At("volume").Fail("a volume from 0 to 1", v["volume"]);
            media::ReadKey(v, at, "pitch", item.pitch);
            if (!(item.pitch > 0)) at.At("pitch").Fail("a pitch above 0", v["pitch"]);
            media::ReadKey(v, at, "loop", item.loop);
            result.items_.push_back(std::move(item));
        });
    }, error);
    // Items are collected in a local catalogue, so a failed parse leaves the caller's one
    // unchanged.
    if (ok) out = std::move(result);
    return ok;
}

bool AudioCatalogue::LoadFromContent(AudioCatalogue& out, std::string& error) {
    std::string text;
    if (!media::ReadContentText(kContentPath, text, error)) return false;
    if (!Parse(text, kContentPath, out, error)) return false;
    // Problems with single sound files only log warnings, so loading still succeeds when some of
    // them cannot be read.
    out.TakeLengthsFromFiles(Paths::Content());
    return true;
}

// The file's length wins whenever it can be read: 2 s in the catalogue against a 2.5 s file ends
// as 2.5. The tolerance decides only whether the difference is logged.
void AudioCatalogue::TakeLengthsFromFiles(const std::filesystem::path& root) {
    for (auto& item : items_)
        for (auto& clip : item.clips) {
            SoundFileInfo info;
            std::string error;
            if (!ProbeSoundFile(root / clip.file, info, error)) {
                Log::Warning("Audio clip \"" + clip.file + "\" of \"" + item.name + "\" cannot be read: " + error +
                             (clip.length > 0 ? "; using the catalogue's length" : ""));
                // The clip stays in its item with the length it had, so one unreadable file does
                // not remove the item.
                continue;
            }
            const float fileLength = static_cast<float>(info.length);
            if (clip.length > 0 && std::fabs(clip.length - fileLength) > kLengthTolerance) {
                char text[160];
                std::snprintf(text, sizeof text, "the catalogue says %.3g s, the file is %.3g s long", clip.length,
                              fileLength);
                Log::Warning("Audio clip \"" + clip.file + "\" of \"" + item.name + "\": " + text +
                             "; using the file's length");
            }
            clip.length = fileLength;
        }
}

const AudioItem* AudioCatalogue::Find(const std::string& name) const {
    for (const auto& item : items_)
        if (item.name == name) return &item;
    return nullptr;
}

AudioItem* AudioCatalogue::Find(const std::string& name) {
    // Going through the const overload keeps one search; casting const away is valid because this
    // object is not const here.
    return const_cast<AudioItem*>(static_cast<const AudioCatalogue*>(this)->Find(name));
}

// When several items use the same file, the first in catalogue order is returned. The clip pointer
// is optional and is written only on a match, so after a null result it still holds what the
// caller put there.
const AudioItem* AudioCatalogue::FindByFile(const std::string& file, const AudioClipInfo** clip) const {
    for (const auto& item : items_)
        for (const auto& c : item.clips)
            if (c.file == file) {
                if (clip) *clip = &c;
                return &item;
            }
    return nullptr;
}

// Returns false and changes nothing for an empty name, no clips or a name already present. Volume,
// pitch and lengths are taken as given, so the caller must pass values in the ranges Parse
// accepts. Adding may move the items, which ends the use of pointers from earlier lookups.
bool AudioCatalogue::Add(AudioItem item) {
    if (item.name.empty() || item.clips.empty() || Find(item.name)) return false;
    items_.push_back(std::move(item));
    return true;
}

}  // namespace arbook

/*
 * Turns an asset path into a new AudioClip holding a copy of one catalogue clip's file and length,
 * plus its item's name. The open toolkit's catalogue is used when there is one; otherwise the
 * content catalogue is read again on each call.
 */
#include "platform/audio/audio_clip.h"

#include "platform/audio/audio_toolkit.h"

namespace arbook {

std::shared_ptr<AudioClip> AudioClip::FromCatalogue(const std::string& path, std::string& error) {
    const std::string prefix = "audio/";
    if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size()) {
        error = "an audio clip is named \"audio/<item or file>\", not \"" + path + "\"";
        return nullptr;
    }
    AudioCatalogue loaded;
    const AudioCatalogue* catalogue = AudioToolkit::Catalogue();
    if (!catalogue) {
        if (!AudioCatalogue::LoadFromContent(loaded, error)) return nullptr;
        catalogue = &loaded;
    }
    const AudioClipInfo* clip = nullptr;
    const AudioItem* item = catalogue->Find(path.substr(prefix.size()));
    // An item name wins over a file path: "audio/vortex.wav" is first tried as an item named
    // "vortex.wav", then as a whole path among the clips' files.
    if (item) clip = &item->clips.front();
    else item = catalogue->FindByFile(path, &clip);
    if (!item) {
        error = "no audio item or clip file \"" + path + "\" in " + AudioCatalogue::kContentPath;
        return nullptr;
    }
    auto out = std::make_shared<AudioClip>();
    out->file = clip->file;
    out->length = clip->length;
    out->item = item->name;
    return out;
}

}  // namespace arbook

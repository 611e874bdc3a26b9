#pragma once
// The catalogue of named audio items: content/audio/catalogue.json.
//   {"format": 1, "items": [{"name": "Vortex", "clips": [{"file": "audio/vortex.wav", "length": 4.4}],
//                            "volume": 1, "pitch": 1, "loop": false}, ...]}
// A clip's "length" is optional; loaded from content, the length is the sound file's.
// volume (0..1), pitch (> 0) and loop are optional (1, 1, false). Names are unique.
#include <filesystem>
#include <string>
#include <vector>

namespace arbook {

struct AudioClipInfo {
    std::string file;   // content-relative sound file (read by a real output)
    float length = 0;   // seconds at pitch 1 (0: not known, no file and none given)
};

struct AudioItem {
    std::string name;
    std::vector<AudioClipInfo> clips;  // never empty
    float volume = 1;
    float pitch = 1;
    bool loop = false;
};

class AudioCatalogue {
public:
    static constexpr const char* kContentPath = "audio/catalogue.json";

    // Read catalogue text; false with "file:line: ..." on a bad file (nothing is kept then).
    static bool Parse(const std::string& text, const std::string& file, AudioCatalogue& out, std::string& error);
    // Read content/audio/catalogue.json.
    // Read content/audio/catalogue.json; the clips' lengths come from their files (TakeLengthsFromFiles).
    static bool LoadFromContent(AudioCatalogue& out, std::string& error);
    // Set every clip's length from its sound file below `root`. A length the catalogue gives that differs
    // from the file's by more than kLengthTolerance, or a file that cannot be read, logs a warning; an
    // unreadable file keeps the catalogue's length.
    static constexpr float kLengthTolerance = 0.05f;
    void TakeLengthsFromFiles(const std::filesystem::path& root);

    const std::vector<AudioItem>& items() const { return items_; }
    const AudioItem* Find(const std::string& name) const;
    AudioItem* Find(const std::string& name);
    // The item and clip that play a sound file, or null.
    const AudioItem* FindByFile(const std::string& file, const AudioClipInfo** clip) const;
    // Add an item made in code (tests); false when the name is taken or the item has no clip.
    bool Add(AudioItem item);

private:
    std::vector<AudioItem> items_;
};

}  // namespace arbook

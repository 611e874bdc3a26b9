#pragma once
// A sound clip as an asset, for AudioSource.clip. Scene data names it {"asset": "audio/NAME"}:
//   - "audio/<item>" is the first clip of the catalogue's audio item <item> ("audio/Vortex");
//   - "audio/<file>" with the file's own path is that clip ("audio/vortex.wav").
// Its length comes from the catalogue (the open toolkit's, else content/audio/catalogue.json).
#include <memory>
#include <string>

#include "platform/core/asset.h"

namespace arbook {

class AudioClip : public Asset {
public:
    std::string file;   // content-relative sound file
    float length = 0;   // seconds
    std::string item;   // the catalogue item it belongs to

    // Find a clip by its asset path; null with the reason.
    static std::shared_ptr<AudioClip> FromCatalogue(const std::string& path, std::string& error);
};

}  // namespace arbook

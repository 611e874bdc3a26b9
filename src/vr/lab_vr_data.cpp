/*
 * Reads a lab experiment's record from JSON text into its video and picture references. Load goes
 * through the shared named-asset loader, with the folder and the label for this kind of record;
 * Parse supplies the keys.
 */
#include "vr/lab_vr_data.h"

#include "platform/audio/media_description.h"

namespace arbook {

bool LabVRData::Parse(const std::string& text, const std::string& file, LabVRData& out, std::string& error) {
    return media::ReadDescription(text, file, [&](const nlohmann::json& root, const ReadContext& ctx) {
        // Lists every key a record may have; a new field needs its name here as well as a ReadKey
        // line.
        media::OnlyKeys(root, ctx, {"format", "videoClip", "leftTexture", "midTexture", "rightTexture"});
        media::ReadKey(root, ctx, "videoClip", out.videoClip);
        media::ReadKey(root, ctx, "leftTexture", out.leftTexture);
        media::ReadKey(root, ctx, "midTexture", out.midTexture);
        media::ReadKey(root, ctx, "rightTexture", out.rightTexture);
    }, error);
}

std::shared_ptr<LabVRData> LabVRData::Load(const std::string& path, std::string& error) {
    return media::LoadNamed<LabVRData>(path, "labdata", "lab data", error);
}

}  // namespace arbook

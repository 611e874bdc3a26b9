// Real clips: written by the FFmpeg encoder, decoded by FFmpeg on the decoder's worker, shown by the player.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/asset.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/video/ffmpeg_clip.h"
#include "platform/video/ffmpeg_decoder.h"
#include "platform/video/register_types.h"
#include "platform/video/video_clip.h"
#include "platform/video/video_player.h"
#include "player_fixture.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Frame i is filled with red 20 * i, so a picture tells which frame it is.
void WriteCountingClip(const std::filesystem::path& file, int frames, int fps) {
    // The fixture calls this before it writes anything else under the clip's folder, so the folder
    // may not exist yet.
    std::filesystem::create_directories(file.parent_path());
    FfmpegClipWriter writer;
    std::string error;
    // A fatal assertion leaves only this function, and the caller carries on unless it checks for
    // the failure itself.
    ASSERT_TRUE(writer.Open(file, 64, 48, fps, error)) << error;
    for (int i = 0; i < frames; ++i) {
        // A new buffer for each frame, because its bytes are moved into the image below.
        std::vector<std::uint8_t> bytes(64 * 48 * 4);
        for (std::size_t p = 0; p < bytes.size(); p += 4) {
            // The value must fit in a byte, so frames 0 to 12 can be told apart; frame 13 would
            // wrap from 260 to 4 and read as frame 0. The ten frames used here end at 180.
            bytes[p] = static_cast<std::uint8_t>(20 * i);
            bytes[p + 1] = 40;
            bytes[p + 2] = 200;
            bytes[p + 3] = 255;
        }
        auto image = PixelBuffer::Make(64, 48, PixelFormat::RGBA8, RowOrder::TopDown, std::move(bytes));
        ASSERT_TRUE(writer.Write(*image, error)) << error;
    }
    ASSERT_TRUE(writer.Close(error)) << error;
}

// Reads the red byte of the pixel at column 32, row 24, the middle of a 64-wide RGBA picture.
// Rounding absorbs the small colour shifts of lossy coding: a red of 97 gives 4.85 and so frame 5.
// No picture gives -1, which matches no frame.
int FrameOf(const SharedPixels& pixels) {
    if (!pixels) return -1;
    return static_cast<int>(std::lround(pixels->data()[(24 * 64 + 32) * 4] / 20.0));
}

class FfmpegVideo : public ContentTest {
protected:
    // The base class goes first here and last in TearDown, so the content folder is there for as
    // long as the video setup uses it.
    void SetUp() override {
        ContentTest::SetUp();
        ResetVideoStatics();
        RegisterVideoTypes(Registry::Get());
        // Ten frames at 10 per second last 1.0 s, and the description written next must agree with
        // that.
        WriteCountingClip(content.path() / "video/count.mp4", 10, 10);
        Write("video/count.json", R"({"format": 1, "file": "video/count.mp4", "length": 1.0, "width": 64, "height": 48, "frameRate": 10})");
        // Lockstep lets the player tests check a picture right after stepping frames, with no wait
        // for the worker.
        SetVideoDecoderFactory([] { return std::make_unique<FfmpegVideoDecoder>(/*lockstep=*/true); });
    }
    void TearDown() override {
        // Removes the factory so that later tests do not get this decoder.
        SetVideoDecoderFactory(nullptr);
        ResetVideoStatics();
        ContentTest::TearDown();
    }
    Ref<VideoPlayer> MakePlayer(const std::string& clip) { return MakeVideoPlayer(clip); }
};

}  // namespace

TEST_F(FfmpegVideo, EncodedFramesDecodeInOrderWithTheirPictures) {
    FfmpegClipReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(content.path() / "video/count.mp4", error)) << error;
    EXPECT_EQ(reader.width(), 64);
    EXPECT_EQ(reader.height(), 48);
    EXPECT_DOUBLE_EQ(reader.frameRate(), 10);
    SharedPixels pixels;
    double t = 0;
    int n = 0;
    // Next returns false both at the end and on a failure; the empty error checked after the loop
    // tells the two apart.
    while (reader.Next(pixels, t, error)) {
        EXPECT_NEAR(t, n * 0.1, 1e-6);
        EXPECT_EQ(FrameOf(pixels), n);
        ++n;
    }
    EXPECT_EQ(error, "");
    // The count catches a frame lost at the end of the clip, which the checks inside the loop
    // would not notice.
    EXPECT_EQ(n, 10);
    // The reader has run to its end here, so rewinding must make it usable again from the first
    // frame.
    ASSERT_TRUE(reader.Rewind(error)) << error;
    ASSERT_TRUE(reader.Next(pixels, t, error));
    EXPECT_EQ(FrameOf(pixels), 0);
}

TEST_F(FfmpegVideo, PlayerShowsTheDecodedFrameOfItsTimeLoopsAndStops) {
    auto player = MakePlayer("video/count");
    player->isLooping = true;
    player->Play();
    Frames(1, 0.05f);  // preparing
    ASSERT_TRUE(player->isPrepared());
    EXPECT_EQ(FrameOf(player->externalTexture()->pixels()), 0);
    // Eleven steps of 0.05 s after the preparing one give 0.55 s, in the middle of frame 5, so
    // small rounding errors in the clock cannot pick a neighbour.
    Frames(11, 0.05f);  // 0.55 s
    EXPECT_EQ(player->texture()->index, 5);
    EXPECT_EQ(FrameOf(player->externalTexture()->pixels()), 5);
    EXPECT_EQ(player->externalTexture()->width(), 64);
    // 21 steps make 1.05 s, which is 0.05 s into the second round and so frame 0 again.
    Frames(10, 0.05f);  // 1.05 s: round again
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(FrameOf(player->externalTexture()->pixels()), 0);
    player->Stop();
    EXPECT_EQ(player->externalTexture()->pixels(), nullptr);
    // Checked before the next clip is opened, because that one logs a message about its length on
    // purpose.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Video clip", true), 0);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Video clip", true), 0);
    // A description whose length is not the file's is said once, when the clip opens.
    Write("video/long.json", R"({"format": 1, "file": "video/count.mp4", "length": 4.0, "width": 64, "height": 48})");
    auto other = MakePlayer("video/long");
    other->Prepare();
    Frames(1, 0.05f);
    // The mismatch is only reported; the clip still prepares.
    EXPECT_TRUE(other->isPrepared());
    EXPECT_TRUE(Log::Contains("Video clip \"video/long\": the description says 4 s, the file is 1 s long"));
}

TEST_F(FfmpegVideo, MissingOrBrokenClipsAreClearErrorsAndThePlayerStops) {
    // Three ways to fail: this file is never written, the next holds plain text, and the third is
    // the start of a real clip.
    Write("video/missing.json", R"({"format": 1, "file": "video/missing.mp4", "length": 1, "width": 64, "height": 48})");
    Write("video/broken.json", R"({"format": 1, "file": "video/broken.mp4", "length": 1, "width": 64, "height": 48})");
    Write("video/broken.mp4", "this is not a video at all");
    // A clip cut off after its header: the first frames cannot be decoded.
    {
        // Opened as binary so that the bytes are copied unchanged; only the first 48 are kept.
        std::ifstream whole(content.path() / "video/count.mp4", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        Write("video/cut.mp4", bytes.substr(0, 48));
        Write("video/cut.json", R"({"format": 1, "file": "video/cut.mp4", "length": 1, "width": 64, "height": 48})");
    }
    for (const char* name : {"missing", "broken", "cut"}) {
        // Cleared for each clip, so the count of one below belongs to this clip alone.
        Log::Clear();
        auto player = MakePlayer(std::string("video/") + name);
        player->Play();
        // Two frames, so an error repeated on every frame would be counted twice.
        Frames(2, 0.05f);
        EXPECT_FALSE(player->isPlaying()) << name;
        EXPECT_FALSE(player->isPrepared()) << name;
        EXPECT_EQ(Log::Count(LogLevel::Error, std::string("Video clip \"video/") + name + "\" cannot be played: ", true), 1)
            << name;
    }
    EXPECT_TRUE(Log::Contains("Video clip \"video/cut\" cannot be played: "));
}

TEST_F(FfmpegVideo, TheWorkerCatchesUpWithoutTheCallerWaiting) {
    FfmpegVideoDecoder decoder;  // not lockstep
    std::string error;
    ASSERT_TRUE(decoder.OpenFile(content.path() / "video/count.mp4", error)) << error;
    VideoFrame frame;
    decoder.Decode(0.7, frame);  // returns what it has at once
    // How far the worker has come depends on timing, so only the upper bound is certain: no frame
    // later than the time asked for.
    EXPECT_LE(frame.index, 7);
    // WaitFor blocks until the worker has caught up with the time, after which the same Decode
    // call has an exact answer.
    ASSERT_TRUE(decoder.WaitFor(0.7));
    decoder.Decode(0.7, frame);
    EXPECT_EQ(frame.index, 7);
    EXPECT_EQ(FrameOf(frame.pixels), 7);
    ASSERT_TRUE(decoder.WaitFor(5.0));  // past the end: the last frame stays
    decoder.Decode(5.0, frame);
    EXPECT_EQ(frame.index, 9);
    ASSERT_TRUE(decoder.WaitFor(0.2));  // back: the worker rewinds
    decoder.Decode(0.2, frame);
    EXPECT_EQ(FrameOf(frame.pixels), 2);
}

// Uses no fixture, because it reads the real content folder and not files written for a test.
TEST(ContentVideo, EverySidecarNamesAFileThatDecodesToItsSizeAndLength) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ARBOOK_CONTENT_DIR) / "video")) {
        if (entry.path().extension() != ".json") continue;
        std::string error;
        VideoClip clip;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(VideoClip::Parse(text, entry.path().filename().string(), clip, error)) << error;
        FfmpegClipReader reader;
        // The path in the description starts at the content root, not at the folder the
        // description lies in.
        ASSERT_TRUE(reader.Open(std::filesystem::path(ARBOOK_CONTENT_DIR) / clip.file, error)) << clip.file << ": " << error;
        EXPECT_EQ(reader.width(), clip.width) << clip.file;
        EXPECT_EQ(reader.height(), clip.height) << clip.file;
        // Half a frame of tolerance: at 10 frames per second the lengths may differ by 0.05 s.
        EXPECT_NEAR(reader.duration(), clip.length, 0.5 / clip.frameRate) << clip.file;
        EXPECT_DOUBLE_EQ(reader.frameRate(), clip.frameRate) << clip.file;
        ++checked;
    }
    // Without this, a folder with no descriptions would pass with nothing checked.
    EXPECT_GE(checked, 2);
}

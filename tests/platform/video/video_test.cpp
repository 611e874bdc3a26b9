// Video clips from their sidecar files, and the player: prepare, play to the end or loop, stop, texture.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/render/camera.h"
#include "platform/render/rendering.h"
#include "platform/video/register_types.h"
#include "platform/video/video_player.h"
#include "player_fixture.h"
#include "support/engine_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Loads clips from sidecar files written for each test and steps players through them with fixed
// frame times, checking state, time, events, textures and draw records. Preparing takes a frame of
// its own: the first frame after Prepare or Play gets the clip ready, and playing time counts from
// the next, which is why many frame counts are one higher than the time suggests. Tests that need
// a certain decoder install its factory before they make the player.
class Video : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ResetVideoStatics();
        RegisterVideoTypes(Registry::Get());
        Write("video/lab.json", R"({"format": 1, "file": "video/lab.mp4", "length": 1.0, "width": 640, "height": 360, "frameRate": 10})");
        // The frame rate is left out to show its default, which is read back as 30.
        Write("video/short.json", R"({"format": 1, "file": "video/short.mp4", "length": 0.3, "width": 64, "height": 32})");
    }
    void TearDown() override {
        // The reverse of SetUp: the video state goes while the base fixture is still up.
        ResetVideoStatics();
        ContentTest::TearDown();
    }
    Ref<VideoPlayer> MakePlayer(const std::string& clip) { return MakeVideoPlayer(clip); }
};

// Refuses each clip with a fixed message, which must turn up at the end of the player's log line.
class FailingDecoder : public VideoDecoder {
public:
    bool Open(const VideoClip&, std::string& error) override {
        error = "no such codec";
        return false;
    }
    void Decode(double, VideoFrame&) override {}
};

}  // namespace

TEST_F(Video, ClipSidecarsGiveLengthAndSizeAndBadOnesAreRefused) {
    auto clip = AssetDatabase::Load<VideoClip>("video/lab");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->file, "video/lab.mp4");
    EXPECT_EQ(clip->length, 1.0);
    EXPECT_EQ(clip->width, 640);
    // One second at 10 frames per second.
    EXPECT_EQ(clip->frameCount(), 10);
    EXPECT_EQ(AssetDatabase::Load<VideoClip>("video/short")->frameRate, 30);

    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"format": 1, "file": "a.mp4", "width": 1, "height": 1})", "video/bad.json:1: needs \"length\""},
        {"{\"format\": 1, \"file\": \"a.mp4\", \"length\": 2,\n \"width\": 0, \"height\": 1}",
         "video/bad.json:2: expected a width in pixels above 0"},
        {R"({"format": 1, "file": "a.mp4", "length": 2, "width": 1, "height": 1, "fps": 3})",
         "video/bad.json:1: unknown key \"fps\""},
        {"{\"format\": 1, \"file\": \"a.mp4\", \"length\": 2, \"width\": 1, \"height\": 1,\n \"frameRate\": 1e19}",
         "video/bad.json:2: expected at most 1000 frames per second, found number 1e+19"},
        {R"({"format": 1, "file": "a.mp4", "length": 2, "width": 1e12, "height": 1})",
         "video/bad.json:1: expected integer from -2147483648 to 2147483647"},
        {R"({"format": 1.0, "file": "a.mp4", "length": 2, "width": 1, "height": 1})",
         "video/bad.json:1: expected \"format\": 1, found number 1.0"},
    };
    for (const auto& c : cases) {
        // Each case loads the same name, so a result kept from the case before must not answer for
        // the new text.
        AssetDatabase::ClearCache();
        Write("video/bad.json", c.text);
        std::string error;
        EXPECT_FALSE(AssetDatabase::Load<VideoClip>("video/bad", &error));
        // Finding the text at position 0 means that the error begins with it; further detail may
        // follow.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::string error;
    EXPECT_FALSE(AssetDatabase::Load<VideoClip>("clips/lab", &error));
    EXPECT_FALSE(AssetDatabase::Load<VideoClip>("video/../../etc/passwd", &error));
    // The reason is checked too, because a file that is merely missing would also give no clip.
    EXPECT_NE(error.find("must stay inside the content folder"), std::string::npos) << error;
}

TEST_F(Video, PrepareReportsPreparedFromTheNextFrameWithATexture) {
    auto p = MakePlayer("video/lab");
    EXPECT_EQ(p->texture(), nullptr);
    p->Prepare();
    // Preparing is not done inside the call: the player is ready only after the next frame.
    EXPECT_FALSE(p->isPrepared());
    Frames(1);
    EXPECT_TRUE(p->isPrepared());
    ASSERT_NE(p->texture(), nullptr);
    EXPECT_EQ(p->texture()->width, 640);
    EXPECT_EQ(p->texture()->height, 360);
    EXPECT_FALSE(p->isPlaying());

    // With no clip, both calls are accepted and do nothing, however many frames pass.
    auto empty = GameObject::Create("empty")->AddComponent<VideoPlayer>();
    empty->Prepare();
    empty->Play();
    Frames(3);
    EXPECT_FALSE(empty->isPrepared());
    EXPECT_FALSE(empty->isPlaying());
}

TEST_F(Video, PlayingEndsAtTheClipsEndByGameTime) {
    auto p = MakePlayer("video/lab");  // 1 s at 10 frames per second
    int ends = 0;
    p->loopPointReached.AddListener([&] { ++ends; });
    p->Prepare();
    // The preparing frame is spent before Play, so each later frame adds its full 0.1 s: five give
    // 0.5 s and frame 5.
    Frames(1, 0.1f);
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    Frames(5, 0.1f);
    EXPECT_NEAR(p->time(), 0.5, 1e-5);
    EXPECT_EQ(p->frame(), 5);
    // At 0.9 s the clip is still playing, and one more step brings it to the end at 1.0 s. Its ten
    // frames are numbered 0 to 9, so the last one shown is 9 and not 10.
    Frames(4, 0.1f);
    EXPECT_TRUE(p->isPlaying());
    Frames(1, 0.1f);
    EXPECT_FALSE(p->isPlaying());
    // The event also comes once for a clip that does not loop.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(p->frame(), 9);  // the last frame stays shown
    EXPECT_TRUE(p->isPrepared());
    p->Play();  // after the end: from the start
    Frames(1, 0.1f);
    EXPECT_NEAR(p->time(), 0.1, 1e-5);
}

TEST_F(Video, PlayWithoutPrepareCountsAsPlayingWhilePreparing) {
    auto p = MakePlayer("video/short");  // 0.3 s
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_FALSE(p->isPrepared());
    Frames(1, 0.1f);
    EXPECT_TRUE(p->isPrepared());
    // The step of 0.1 s went into preparing and is not counted as playing time. Three more reach
    // the length of 0.3 s.
    EXPECT_EQ(p->time(), 0);
    Frames(3, 0.1f);
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(Video, ALoopingClipPlaysOnAndReportsEveryLap) {
    auto p = MakePlayer("video/short");
    p->isLooping = true;
    int laps = 0;
    p->loopPointReached.AddListener([&] { ++laps; });
    p->Play();
    Frames(1 + 7, 0.1f);  // prepare, then 0.7 s
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(laps, 2);
    // 0.7 s is two laps of 0.3 s and 0.1 s into the third.
    EXPECT_NEAR(p->time(), 0.1, 1e-5);
}

TEST_F(Video, StopRewindsAndReleasesAndPauseHolds) {
    auto p = MakePlayer("video/lab");
    p->Play();
    // One frame prepares and three play, which gives 0.3 s. The paused frames add nothing.
    Frames(4, 0.1f);
    p->Pause();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->isPaused());
    Frames(3, 0.1f);
    EXPECT_NEAR(p->time(), 0.3, 1e-5);
    p->Play();
    // Both frames count, from 0.3 to 0.5 s, because a pause keeps the clip prepared. Stop below
    // gives that up along with the time and the texture.
    Frames(2, 0.1f);
    EXPECT_NEAR(p->time(), 0.5, 1e-5);
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isPrepared());
    EXPECT_EQ(p->time(), 0);
    EXPECT_EQ(p->texture(), nullptr);
}

TEST_F(Video, DisablingStopsAndAPrepareAskedWhileInactiveIsDoneOnceActive) {
    auto p = MakePlayer("video/lab");
    p->Play();
    Frames(3, 0.1f);
    p->gameObject()->SetActive(false);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isPrepared());

    // The request is remembered and not refused: nothing happens while the object is inactive, and
    // the first active frame carries it out.
    p->Prepare();
    Frames(3, 0.1f);
    EXPECT_FALSE(p->isPrepared());
    p->gameObject()->SetActive(true);
    Frames(1, 0.1f);
    EXPECT_TRUE(p->isPrepared());
}

TEST_F(Video, AClipTheDecoderCannotOpenLogsOneErrorAndNeverPlays) {
    SetVideoDecoderFactory([] { return std::make_unique<FailingDecoder>(); });
    auto p = MakePlayer("video/lab");
    p->Play();
    Frames(3, 0.1f);
    EXPECT_FALSE(p->isPrepared());
    EXPECT_FALSE(p->isPlaying());
    // One line after three frames: the player must not try again and log the failure in each
    // frame.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Video clip \"video/lab\" cannot be played: no such codec"), 1);
}

TEST_F(Video, SceneDataSetsTheClipAndAChangeOfClipStopsPlaying) {
    Engine::Get().RegisterSceneText("S", R"({"format": 1, "scene": "S", "objects": [
        {"id": "s", "name": "Screen", "components": [{"type": "VideoPlayer", "fields": {"clip": {"asset": "video/lab"}, "isLooping": true}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("S"));
    auto p = GameObject::Find("Screen")->GetComponent<VideoPlayer>();
    ASSERT_TRUE(p && p->clip());
    EXPECT_EQ(p->clip()->length, 1.0);
    EXPECT_TRUE(p->isLooping);
    p->Play();
    Frames(3, 0.1f);
    // The new clip is not prepared by itself; it needs its own Prepare or Play.
    p->SetClip(AssetDatabase::Load<VideoClip>("video/short"));
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isPrepared());
}

namespace {
// Decodes a new picture only when the clip's frame number moves on, as a real decoder keeps its last one.
class PixelDecoder : public VideoDecoder {
public:
    bool Open(const VideoClip&, std::string&) override { return true; }
    void Decode(double seconds, VideoFrame& frame) override {
        // Ten pictures a second. The small addition guards against rounding: a time a hair under
        // 0.1 s would give 0.9999999 and be cut to 0 where picture 1 is due.
        const auto index = static_cast<std::int64_t>(seconds * 10 + 1e-6);
        // The test for pixels matters on the first call, when there is no picture yet and the
        // index alone could already match.
        if (frame.pixels && index == frame.index) return;
        frame.index = index;
        frame.width = 2;
        frame.height = 1;
        // A new buffer for each picture leaves one that is still held elsewhere unchanged. Its 8
        // bytes are 2 x 1 pixels of 4 bytes, each set to the index, so any byte tells which
        // picture it is.
        frame.pixels = PixelBuffer::Make(2, 1, PixelFormat::RGBA8, RowOrder::TopDown,
                                         std::vector<std::uint8_t>(8, static_cast<std::uint8_t>(index)));
    }
};
}  // namespace

TEST_F(Video, TheExternalTextureChangesOnlyWithANewDecodedPicture) {
    SetVideoDecoderFactory([] { return std::make_unique<PixelDecoder>(); });
    auto p = MakePlayer("video/lab");  // 10 frames a second
    p->Play();
    // Steps of half a clip frame, so that every other one brings no new picture.
    Frames(1, 0.05f);  // prepared, frame 0 shown
    auto texture = p->externalTexture();
    ASSERT_TRUE(texture->pixels());
    // The version is compared with this starting value, since only its growth matters and not the
    // number itself.
    const unsigned shown = texture->contentVersion();
    Frames(1, 0.05f);  // 0.05 s: still frame 0
    EXPECT_EQ(texture->contentVersion(), shown);
    Frames(1, 0.05f);  // 0.10 s: frame 1
    EXPECT_EQ(texture->contentVersion(), shown + 1);
    EXPECT_EQ(texture->pixels(), p->texture()->pixels);  // the decoder's buffer, not a copy
    EXPECT_EQ(texture->pixels()->bytes()[0], 1);
    p->Stop();
    // The texture object held here outlives the stop, but it has to let go of the decoder's
    // buffer.
    EXPECT_FALSE(texture->pixels());
    SetVideoDecoderFactory(nullptr);
}

// A player on the camera's far plane: its picture is the background of the last camera that draws on the screen,
// of the bare screen when none does, or of its target camera alone; an API-only player draws nowhere.
TEST_F(Video, AFarPlanePlayerShowsItsPictureBehindItsCamera) {
    SetVideoDecoderFactory([] { return std::make_unique<PixelDecoder>(); });
    auto p = MakePlayer("video/lab");
    p->renderMode = VideoRenderMode::CameraFarPlane;
    p->Play();
    // The first frame prepares the clip and the second plays, so there is a picture to draw.
    Frames(2);
    ASSERT_NE(p->externalTexture()->pixels(), nullptr);
    // The cameras and what each drew, after one render step.
    auto drawn = [] {
        // Old records are dropped first, so the list holds this render step alone.
        Rendering::Test()->ClearRecords();
        Rendering::RenderFrame();
        std::vector<std::pair<std::string, std::vector<DrawKind>>> out;
        for (const auto* r : Rendering::Test()->LastFrame()) out.emplace_back(r->camera, r->Kinds());
        return out;
    };
    using Drawn = std::vector<std::pair<std::string, std::vector<DrawKind>>>;
    const std::vector<DrawKind> background{DrawKind::CameraBackground}, none;
    EXPECT_EQ(drawn(), (Drawn{{"", background}}));
    auto back = GameObject::Create("back")->AddComponent<Camera>();
    // The lower depth draws first, which makes front the last camera on the screen and so the one
    // that gets the picture.
    back->depth = -1;
    GameObject::Create("front")->AddComponent<Camera>();
    EXPECT_EQ(drawn(), (Drawn{{"back", none}, {"front", background}}));
    // A named target takes precedence over the drawing order: back has the picture although front
    // draws after it.
    p->targetCamera = back;
    EXPECT_EQ(drawn(), (Drawn{{"back", background}, {"front", none}}));
    p->renderMode = VideoRenderMode::APIOnly;
    EXPECT_EQ(drawn(), (Drawn{{"back", none}, {"front", none}}));
    SetVideoDecoderFactory(nullptr);
}

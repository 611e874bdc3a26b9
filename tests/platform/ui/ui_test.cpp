// The UI toolkit: colours, fills, buttons, input fields, drop-down lists, layout.
#include <gtest/gtest.h>

#include "platform/core/scene_data.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/script_actions.h"
#include "platform/core/screen.h"
#include "platform/device/input.h"
#include "platform/render/camera.h"
#include "platform/render/register_types.h"
#include "platform/render/render_fixture.h"
#include "platform/ui/aspect_ratio_fitter.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer_clicks.h"
#include "platform/ui/text.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using UiTest = RenderTest;

// Checks UI components by building objects in code or from scene text, acting on them, and reading
// back fields, sizes, event counts and draw records. RunAction is the shared way into script
// actions: it finds the kind named by "do", lets check refuse a malformed action and only then
// calls run. False can therefore come from any of the three steps, and an unknown kind leaves
// error as it was. The action must hold a string under "do". Tests of pointer input and drawing
// step frames before they look at the result, while the others read it straight after the call.
bool RunAction(const nlohmann::json& action, std::string& error) {
    const auto* kind = ScriptActions::Find(action["do"].get<std::string>());
    return kind && kind->check(action, error) && kind->run(action, error);
}

TEST_F(UiTest, EveryColouredElementIsAColourTarget) {
    auto go = GameObject::Create("ui");
    go->AddComponent<Image>();
    auto label = GameObject::Create("label");
    label->AddComponent<Text>();
    auto world = GameObject::Create("world");
    world->AddComponent<TextMesh>();
    auto raw = GameObject::Create("raw");
    raw->AddComponent<RawImage>();
    // Each component is looked up by the interface and not by its class, so one that no longer
    // offers it fails here under its object's name.
    for (auto* g : {go.get(), label.get(), world.get(), raw.get()}) {
        auto target = g->GetComponent<IColorTarget>();
        ASSERT_TRUE(target) << g->name;
        target->SetColor({0, 0, 0, 0.5f});
        EXPECT_EQ(target->GetColor(), (Color{0, 0, 0, 0.5f})) << g->name;
    }
    EXPECT_EQ(go->GetComponent<Image>()->color, (Color{0, 0, 0, 0.5f}));
}

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
    auto image = GameObject::Create("fill")->AddComponent<Image>();
    // NaN needs a case of its own: each ordered comparison with it is false, so a plain clamp to 0
    // and 1 would let it through. Here it has to become 0.
    const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1, 0}, {2, 1}, {NAN, 0}, {1, 1}};
    for (auto [in, want] : cases) {
        image->SetFillAmount(in);
        EXPECT_EQ(image->fillAmount(), want) << in;
    }
    // The limit holds for scene data as well as for the setter: 1.5 in the file is read back as 1.
    // The alpha of 0.25 has an exact binary form, so it can be compared for equality.
    Engine::Get().RegisterSceneText("Fill", R"({"format": 1, "scene": "Fill", "objects": [
        {"id": "i", "name": "i", "components": [{"type": "Image", "fields": {"fillAmount": 1.5, "type": "Filled",
                                                  "color": [1, 0, 0, 0.25]}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Fill"));
    auto loaded = GameObject::Find("i")->GetComponent<Image>();
    EXPECT_EQ(loaded->fillAmount(), 1);
    EXPECT_EQ(loaded->type, ImageType::Filled);
    EXPECT_EQ(loaded->color.a, 0.25f);
}

TEST_F(UiTest, AButtonRunsItsClickListOnlyWhenItCanBePressed) {
    Engine::Get().RegisterSceneText("Buttons", R"({"format": 1, "scene": "Buttons", "objects": [
        {"id": "label", "name": "label", "components": [{"type": "Text"}]},
        {"id": "ok", "name": "ok", "components": [{"type": "Button", "fields": {"onClick": [
            {"object": "label", "component": "Text", "method": "SetText", "arg": "pressed"}]}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Buttons"));
    auto button = GameObject::Find("ok")->GetComponent<Button>();
    auto label = GameObject::Find("label")->GetComponent<Text>();
    int listened = 0;
    // The second of two ways to hear a click. The scene's list sets the label and this listener
    // counts, and one successful press must reach both.
    button->onClick.AddListener([&] { ++listened; });

    button->interactable = false;
    EXPECT_FALSE(button->Click());
    button->interactable = true;
    // Made interactable again first, so the inactive object is the sole reason left for the next
    // refusal.
    button->gameObject()->SetActive(false);
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(label->text, "");
    std::string error;
    // The script action meets the same refusal as Click, but has to give its reason in the error
    // text.
    EXPECT_FALSE(RunAction({{"do", "press"}, {"object", "ok"}}, error));
    EXPECT_NE(error.find("not interactable or not active"), std::string::npos);

    button->gameObject()->SetActive(true);
    EXPECT_TRUE(RunAction({{"do", "press"}, {"object", "ok"}}, error)) << error;
    EXPECT_EQ(label->text, "pressed");
    // One, although Click was called twice and the action tried once before: refused presses do
    // not reach the listeners.
    EXPECT_EQ(listened, 1);
    EXPECT_FALSE(RunAction({{"do", "press"}, {"object", "label"}}, error));
    EXPECT_NE(error.find("has no Button"), std::string::npos);
}

// A press and release of the pointer over a button clicks the topmost one there; sliding off, or pressing
// a button that cannot be pressed, clicks nothing.
TEST_F(UiTest, PointerClicksPressTheTopmostButtonUnderThePointer) {
    // The rectangles sit round the centre of the screen, at 400, 300. The wide button covers x 300
    // to 500 and y 250 to 350, the small one x 375 to 425 and y 275 to 325, so x 320 meets the
    // wide one alone.
    Screen::SetSize(800, 600);
    Engine::Get().RegisterSceneText("Clicks", R"({"format": 1, "scene": "Clicks", "objects": [
        {"id": "c", "name": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
          {"id": "low", "name": "low", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
            {"type": "Button"}]},
          {"id": "top", "name": "top", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [50, 50]}},
            {"type": "Button"}]}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Clicks"));
    auto low = GameObject::Find("low")->GetComponent<Button>();
    auto top = GameObject::Find("top")->GetComponent<Button>();
    int lows = 0, tops = 0;
    low->onClick.AddListener([&] { ++lows; });
    top->onClick.AddListener([&] { ++tops; });
    // Press and release each get a frame of their own. Set one after the other before a single
    // step, the release would overwrite the press and no frame would see the pointer down.
    auto click = [](Vec2 down, Vec2 up) {
        Input::SetPointer(down, true);
        Engine::Get().Step(0.02f);
        Input::SetPointer(up, false);
        Engine::Get().Step(0.02f);
    };
    EXPECT_EQ(PointerClicks::ButtonAt({400, 300}), top.get());
    click({400, 300}, {400, 300});  // the centre: both, the later one is on top
    click({320, 300}, {320, 300});  // only the wide one
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(lows, 1);
    // The release lies inside the wide button, yet neither count moves: press and release must
    // meet the same button.
    click({400, 300}, {320, 300});  // slid off onto another button
    click({10, 10}, {10, 10});      // nothing there
    // A button that is not interactable is passed over and does not shield what lies under it, so
    // the wide one goes from 1 to 2 and the small one stays at 1.
    top->interactable = false;
    click({400, 300}, {400, 300});  // the one below takes it
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(lows, 2);
    EXPECT_EQ(PointerClicks::ButtonAt({10, 10}), nullptr);
}

TEST_F(UiTest, InputFieldTextChangesShowAndNotify) {
    auto shown = GameObject::Create("shown")->AddComponent<Text>();
    auto hint = GameObject::Create("hint")->AddComponent<Text>();
    auto field = GameObject::Create("password")->AddComponent<InputField>();
    field->textComponent = shown;
    field->placeholder = hint;
    field->contentType = ContentType::Password;
    // The limit counts characters and not bytes. The text set below is cut to four characters that
    // take five bytes, and the mask shows one star for each character.
    field->characterLimit = 4;
    int changes = 0, ends = 0;
    field->onValueChanged.AddListener([&] { ++changes; });
    field->onEndEdit.AddListener([&] { ++ends; });

    // A hex escape takes in all the hex digits that follow it. The letter l is not one, so the
    // literal needs no split here, but a text with a to f or a digit in that place would.
    field->SetText("h\xC3\xA9llo");  // "héllo": five characters, six bytes
    EXPECT_EQ(field->text(), "h\xC3\xA9ll");
    EXPECT_EQ(shown->text, "****");
    // A password never reaches scene data or a state dump.
    EXPECT_EQ(SceneData::DumpComponent(*field)["text"], "");
    EXPECT_FALSE(hint->gameObject()->activeSelf());
    EXPECT_EQ(changes, 1);
    field->SetText("h\xC3\xA9llo");  // the same after the cut: no change
    EXPECT_EQ(changes, 1);
    // Setting without notice skips the listeners but still refreshes what is shown, so the hint
    // comes back for the empty text.
    field->SetTextWithoutNotify("");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(hint->gameObject()->activeSelf());

    field->contentType = ContentType::EmailAddress;
    // A limit of 0 means no limit: the address of 15 characters is kept whole.
    field->characterLimit = 0;
    std::string error;
    // Typing by script counts as one change, not one per character, and also ends the edit. The
    // earlier SetText calls raised no end of edit, so that count is 1 here.
    EXPECT_TRUE(RunAction({{"do", "type"}, {"object", "password"}, {"text", "mum@example.org"}}, error)) << error;
    EXPECT_EQ(field->text(), "mum@example.org");
    EXPECT_EQ(shown->text, "mum@example.org");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ends, 1);
}

TEST_F(UiTest, DropdownValueIsAlwaysAValidIndex) {
    Engine::Get().RegisterSceneText("Moons", R"({"format": 1, "scene": "Moons", "objects": [
        {"id": "caption", "name": "caption", "components": [{"type": "Text"}]},
        {"id": "d", "name": "moons", "components": [{"type": "Dropdown", "fields": {
            "options": ["Phobos", "Deimos"], "value": 1, "captionText": {"ref": "caption"}}}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Moons"));
    auto dropdown = GameObject::Find("moons")->GetComponent<Dropdown>();
    auto caption = GameObject::Find("caption")->GetComponent<Text>();
    // The value in the scene data is applied to the caption at load, with no call from the test.
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(caption->text, "Deimos");
    int changes = 0;
    dropdown->onValueChanged.AddListener([&] { ++changes; });
    dropdown->SetValue(7);  // clamped to the last: unchanged
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(changes, 0);
    dropdown->SetValue(0);
    EXPECT_EQ(caption->text, "Phobos");
    EXPECT_EQ(dropdown->selectedText(), "Phobos");
    EXPECT_EQ(changes, 1);
    // The list grows to three, which makes 2 a valid index for the next line. With two options it
    // would lie past the last.
    dropdown->AddOptions({"Io"});
    dropdown->SetValueWithoutNotify(2);
    EXPECT_EQ(caption->text, "Io");
    EXPECT_EQ(changes, 1);
    dropdown->ClearOptions();
    // An empty list still reports 0, so code that uses the value as an index has to check that
    // there are options.
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text, "");
}

TEST_F(UiTest, RectanglesFollowAnchorsAndTheScreenSpaceCanvas) {
    Screen::SetSize(1080, 1920);
    auto canvasGo = GameObject::Create("canvas");
    canvasGo->AddComponent<Canvas>();
    auto canvasRect = canvasGo->AddComponent<RectTransform>();
    // The canvas rectangle takes the size of the screen, though no size was set on it.
    EXPECT_EQ(canvasRect->size(), Vec2(1080, 1920));
    auto panel = GameObject::Create("panel", canvasGo->transform());
    auto rt = panel->AddComponent<RectTransform>();
    // The size is the share of the parent between the anchors plus sizeDelta: 1080 x 1 - 80 = 1000
    // wide and 1920 x 0.5 + 0 = 960 high.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0.5f};
    rt->sizeDelta = {-80, 0};
    EXPECT_EQ(rt->size(), Vec2(1000, 960));
    // The rectangle is measured from its pivot, here in the middle, so its left edge is at minus
    // half of 1000.
    EXPECT_EQ(rt->rect().x, -500);
    // The anchors stay and sizeDelta takes up the difference: they already give 960, so a height
    // of 1000 leaves 40.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 1000);
    EXPECT_EQ(rt->size().y, 1000);
    EXPECT_EQ(rt->sizeDelta.y, 40);
}

TEST_F(UiTest, AspectRatioFitterModes) {
    struct Case {
        AspectMode mode;
        float ratio;
        Vec2 start, want;
    };
    // The ratio is width divided by height. A width of 400 at ratio 2 gives a height of 200, and a
    // height of 300 at 0.5 a width of 150. In the parent of 1000 x 500, fitting 4:3 is bound by
    // the height, 500 x 4 / 3 = 666.67, while enveloping is bound by the width, 1000 x 3 / 4 =
    // 750. Fitting ratio 4 is bound by the width and gets 250.
    const Case cases[] = {
        {AspectMode::WidthControlsHeight, 2, {400, 10}, {400, 200}},
        {AspectMode::HeightControlsWidth, 0.5f, {10, 300}, {150, 300}},
        {AspectMode::FitInParent, 4.0f / 3, {1, 1}, {666.6667f, 500}},   // parent 1000 x 500 is wider
        {AspectMode::EnvelopeParent, 4.0f / 3, {1, 1}, {1000, 750}},
        {AspectMode::FitInParent, 4, {1, 1}, {1000, 250}},
        {AspectMode::None, 4, {12, 34}, {12, 34}},
    };
    auto parent = GameObject::Create("parent");
    parent->AddComponent<RectTransform>()->sizeDelta = {1000, 500};
    for (const auto& c : cases) {
        auto go = GameObject::Create("fitted", parent->transform());
        auto rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = c.start;
        auto fitter = go->AddComponent<AspectRatioFitter>();
        fitter->SetAspectRatio(c.ratio);
        // No frame is stepped before the sizes are read, so the setters have to fit the rectangle
        // at once.
        fitter->SetAspectMode(c.mode);
        EXPECT_NEAR(rt->size().x, c.want.x, 1e-3f) << static_cast<int>(c.mode);
        EXPECT_NEAR(rt->size().y, c.want.y, 1e-3f) << static_cast<int>(c.mode);
    }
    // A ratio that is not a number (a camera of height 0) keeps the last one.
    auto fitter = GameObject::Create("f")->AddComponent<AspectRatioFitter>();
    fitter->SetAspectRatio(1.5f);
    fitter->SetAspectRatio(std::nanf(""));
    EXPECT_EQ(fitter->aspectRatio(), 1.5f);
    // Unlike NaN, 0 is taken but raised to 0.001, which keeps a division by the ratio finite.
    fitter->SetAspectRatio(0);
    EXPECT_EQ(fitter->aspectRatio(), 0.001f);
}

}  // namespace

// A click action taps as a finger would: at a point, or at the centre of an element, where whatever is on top
// takes it. Malformed actions are refused when the script is read; a missing element when it runs.
TEST_F(UiTest, AClickActionTapsAPointOrTheCentreOfAnElement) {
    Screen::SetSize(800, 600);
    Engine::Get().RegisterSceneText("Clicks", R"({"format": 1, "scene": "Clicks", "objects": [
        {"id": "c", "name": "canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
          {"id": "low", "name": "low", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
            {"type": "Button"}]},
          {"id": "top", "name": "top", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [50, 50]}},
            {"type": "Button"}]}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Clicks"));
    int lows = 0, tops = 0;
    GameObject::Find("low")->GetComponent<Button>()->onClick.AddListener([&] { ++lows; });
    GameObject::Find("top")->GetComponent<Button>()->onClick.AddListener([&] { ++tops; });
    // The counts are running totals, not clicks per case, so the order of the cases matters.
    struct Case {
        const char* action;
        int lows, tops;  // the counts after it
    };
    const Case cases[] = {
        {R"({"do": "click", "object": "canvas/top"})", 0, 1},
        {R"({"do": "click", "object": "canvas/low"})", 0, 2},  // its centre lies under the small one
        {R"({"do": "click", "position": [320, 300]})", 1, 2},
        {R"({"do": "click", "position": [10, 10]})", 1, 2},    // nothing there
    };
    for (const Case& c : cases) {
        std::string error;
        // Running the action only starts the tap. The buttons have not been clicked when it
        // returns, and the counts are right only after the frames below.
        ASSERT_TRUE(RunAction(nlohmann::json::parse(c.action), error)) << c.action << ": " << error;
        Frames(2);  // the finger goes down in one frame and up in the next
        EXPECT_EQ(lows, c.lows) << c.action;
        EXPECT_EQ(tops, c.tops) << c.action;
    }
    // In turn: no target, two targets at once, a point with one coordinate, and an object that is
    // not a string.
    for (const char* bad : {R"({"do": "click"})", R"({"do": "click", "position": [1, 2], "object": "canvas/top"})",
                            R"({"do": "click", "position": [1]})", R"({"do": "click", "object": 3})"}) {
        std::string error;
        // check is called by itself, so the refusal cannot come from run, and a script with such
        // an action fails before anything is tapped.
        EXPECT_FALSE(ScriptActions::Find("click")->check(nlohmann::json::parse(bad), error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    std::string error;
    // This action is well formed and fails only because the scene has no such object.
    EXPECT_FALSE(RunAction(nlohmann::json::parse(R"({"do": "click", "object": "canvas/gone"})"), error));
    EXPECT_EQ(error, "no object \"canvas/gone\"");
}

// With no camera drawing on the screen, the screen is cleared to the default background and the screen overlay
// canvases are drawn on it alone (a world canvas needs a camera); once a camera draws on the screen, the overlay
// goes with it and the bare screen is not drawn.
TEST_F(UiTest, AScreenNoCameraDrawsOnShowsTheOverlayCanvasesOnTheDefaultBackground) {
    Engine::Get().RegisterSceneText("Bare", R"({"format": 1, "scene": "Bare", "objects": [
        {"id": "c", "name": "overlay", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
          {"id": "p", "name": "panel", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"id": "w", "name": "sign", "components": [{"type": "RectTransform"}, {"type": "Canvas",
          "fields": {"renderMode": "WorldSpace"}}, {"type": "Image"}]}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("Bare"));
    Frames(1);
    auto frame = Backend().LastFrame();
    ASSERT_EQ(frame.size(), 1u);
    // The record for the bare screen carries an empty camera name.
    EXPECT_EQ(frame[0]->camera, "");
    EXPECT_EQ(frame[0]->draw.clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(frame[0]->draw.backgroundColor, Camera::kDefaultBackground);
    EXPECT_EQ(frame[0]->draw.pixelRect.width, Screen::width());
    // The sign is absent because its canvas is in the world, and the panel alone is drawn.
    EXPECT_EQ(frame[0]->objects, (std::vector<std::string>{"panel"}));

    GameObject::Create("eye")->AddComponent<Camera>();
    Frames(1);
    frame = Backend().LastFrame();
    // Still one record: the camera's drawing replaces that of the bare screen and does not come on
    // top of it.
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0]->camera, "eye");
    EXPECT_EQ(frame[0]->objects, (std::vector<std::string>{"panel", "sign"}));
}

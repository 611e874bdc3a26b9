// The content's clips move what their scenes hold: every curve of every clip an Animation or Animator of a
// content scene plays names an object below it (a misspelt path would move nothing, silently).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/render/model.h"
#include "world_fixture.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

using ContentAnimation = WorldTest;

void CheckPaths(const GameObject& go, const Ref<AnimationClip>& clip, const std::string& where, int& curves) {
    if (!clip) return;
    for (const auto& c : clip->curves) {
        ++curves;
        EXPECT_TRUE(c.path.empty() || go.transform()->Find(c.path))
            << where << ": clip \"" << clip->name << "\" moves \"" << c.path << "\", which is not there";
    }
}

}  // namespace

TEST_F(ContentAnimation, EveryCurveOfAScenesClipsNamesAnObjectOfIt) {
    int animated = 0, curves = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(ARBOOK_CONTENT_DIR) / "scenes")) {
        std::stringstream text;
        text << std::ifstream(f.path()).rdbuf();
        if (text.str().find("\"Anima") == std::string::npos) continue;  // no Animation nor Animator
        const std::string scene = f.path().stem().string();
        Load(scene);
        Frames(1);  // clips started
        // A model on an object not yet shown builds its objects when it is first shown: build them now.
        for (GameObject* root : Engine::Get().Roots())
            for (auto& m : root->GetComponentsInChildren<ModelInstance>(true)) m->Build();
        for (GameObject* root : Engine::Get().Roots())
            root->VisitTree(true, [&](const GameObject& go) {
                const std::string where = scene + " \"" + go.name + "\"";
                for (const auto& c : go.components()) {
                    if (auto* a = dynamic_cast<const Animation*>(c.get())) {
                        ++animated;
                        CheckPaths(go, a->clip, where, curves);
                        for (const auto& clip : a->clips) CheckPaths(go, clip, where, curves);
                    } else if (auto* an = dynamic_cast<const Animator*>(c.get()); an && an->controller) {
                        ++animated;
                        for (const auto& s : an->controller->states) CheckPaths(go, s.clip, where, curves);
                    }
                }
                return true;
            });
    }
    // The safari's three animals and the elephant's ears, the globe, the walker, the rocket, the mast, ...
    EXPECT_GE(animated, 10);
    EXPECT_GE(curves, 40);
}

#pragma once
// The AR test scene loaded with its pages' sounds, a parent counted as signed in (so recorders report their
// steps), and the camera turned away from the pages so that no gaze falls on one by chance.
#include <gtest/gtest.h>

#include "accounts/parent_data.h"
#include "platform/audio/audio_toolkit.h"
#include "platform/core/engine.h"
#include "support/app_fixture.h"

namespace arbook::testing {

class ArSceneTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        AudioToolkit::OpenFromContent();
        ParentData::parent = cloud::User{"parent", "parent@example.com"};
        ASSERT_TRUE(Engine::Get().LoadSceneNow("ARTest"));
        Obj("cam").transform()->SetRotation(math::Euler(0, 180, 0));
    }
};

}  // namespace arbook::testing

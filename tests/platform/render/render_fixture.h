#pragma once
// A fresh engine with the rendering, UI and device types registered and their statics reset.
#include "platform/device/register_types.h"
#include "platform/render/register_types.h"
#include "platform/render/rendering.h"
#include "platform/ui/register_types.h"
#include "support/engine_fixture.h"

namespace arbook::testing {

class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetRenderStatics();
        ResetUiStatics();
        ResetDeviceStatics();
        RegisterRenderTypes(Registry::Get());
        RegisterUiTypes(Registry::Get());
        RegisterDeviceTypes(Registry::Get());
    }
    void TearDown() override {
        EngineTest::TearDown();
        ResetRenderStatics();
        ResetDeviceStatics();
    }
    static RecordingRenderBackend& Backend() { return *Rendering::Test(); }
};

}  // namespace arbook::testing

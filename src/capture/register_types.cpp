/*
 * Registers the capture components by name, so that scene data can create them, fill their fields
 * and call their methods. Each entry names the class, its base and the members to expose; what is
 * left out can be reached from code only. The strings are the link to scene data, so renaming one
 * breaks the scenes that use the old name. A second function resets the static state that video
 * export keeps.
 */
#include "capture/register_types.h"

#include "ar/page_experience.h"
#include "capture/camera_tools.h"
#include "capture/coloring_page.h"
#include "capture/photo_booth.h"
#include "capture/region_capture.h"
#include "capture/video_exporter.h"
#include "platform/core/registry.h"

namespace arbook {

void RegisterCaptureTypes(Registry& r) {
    // Run-time state is registered beside the designer's settings. MeshUpdate,
    // FindBackgroundPlaneBounds and SetRenderData are not, and neither is the static savedTexture,
    // which belongs to the scene handoff rather than to one component.
    r.Class<RegionCapture, Behaviour>("RegionCapture")
        .Field("arCamera", &RegionCapture::arCamera)
        .Field("backgroundPlane", &RegionCapture::backgroundPlane)
        .Field("renderCamera", &RegionCapture::renderCamera)
        .Field("textureResolution", &RegionCapture::textureResolution)
        .Field("renderersToTarget", &RegionCapture::renderersToTarget)
        .Field("checkOutOfBounds", &RegionCapture::checkOutOfBounds)
        .Field("flipX", &RegionCapture::flipX)
        .Field("flipY", &RegionCapture::flipY)
        .Field("rotate90", &RegionCapture::rotate90)
        .Field("writeToDisk", &RegionCapture::writeToDisk)
        .Field("onOutOfBounds", &RegionCapture::onOutOfBounds)
        .Field("onReturnInBounds", &RegionCapture::onReturnInBounds)
        .Field("isInit", &RegionCapture::isInit)
        .Field("backgroundMaterial", &RegionCapture::backgroundMaterial)
        .Field("regionCaptureMaterial", &RegionCapture::regionCaptureMaterial)
        .Field("renderTexture", &RegionCapture::renderTexture)
        .Field("textureResolutionX", &RegionCapture::textureResolutionX)
        .Field("textureResolutionY", &RegionCapture::textureResolutionY)
        .Field("isRenderingTexture", &RegionCapture::isRenderingTexture)
        .Field("tickTime", &RegionCapture::tickTime)
        .Field("planeIsOutOfBounds", &RegionCapture::planeIsOutOfBounds)
        .Field("outOfBoundsState", &RegionCapture::outOfBoundsState)
        .Field("regionMesh", &RegionCapture::regionMesh)
        .Field("vertices", &RegionCapture::vertices)
        .Field("uvs", &RegionCapture::uvs)
        .Field("kx", &RegionCapture::kx)
        .Field("ky", &RegionCapture::ky)
        .Method("BeginRenderingToTexture", &RegionCapture::BeginRenderingToTexture)
        .Method("StopRenderingToTexture", &RegionCapture::StopRenderingToTexture)
        .Method("RenderSingleFrame", &RegionCapture::RenderSingleFrame);
    // Fit has no entry; code calls it, and LateUpdate repeats it each frame.
    r.Class<CameraBackgroundPlane, Behaviour>("CameraBackgroundPlane")
        .Field("arCamera", &CameraBackgroundPlane::arCamera)
        .Field("distance", &CameraBackgroundPlane::distance);
    // regionCapture has to be filled before the component wakes: Awake reads it once and gives up
    // with an error if it is empty.
    r.Class<CaptureReceiver, Behaviour>("CaptureReceiver")
        .Field("regionCapture", &CaptureReceiver::regionCapture)
        .Field("lookupTexture", &CaptureReceiver::lookupTexture);
    // The base named here is InteractiveItem, not Behaviour, and must match the C++ base class.
    // The private live_ flag stays out, so scene data cannot put it out of step with the
    // rendering.
    r.Class<InteractiveColoringPage, InteractiveItem>("InteractiveColoringPage")
        .Field("renderCamera", &InteractiveColoringPage::renderCamera)
        .Field("targetObject", &InteractiveColoringPage::targetObject)
        .Field("regionCapture", &InteractiveColoringPage::regionCapture)
        .Field("pageManager", &InteractiveColoringPage::pageManager)
        .Field("experience", &InteractiveColoringPage::experience)
        .Field("finished", &InteractiveColoringPage::finished)
        .Field("outline", &InteractiveColoringPage::outline)
        .Method("SetFinished", &InteractiveColoringPage::SetFinished)
        .Method("TurnOffTarget", &InteractiveColoringPage::TurnOffTarget)
        .Method("TargetLost", &InteractiveColoringPage::TargetLost);
    // Scene data chooses liveColoring, while SetLiveRendering is left to code.
    r.Class<ColoringExperience, PageExperience>("ColoringExperience")
        .Field("coloringPage", &ColoringExperience::coloringPage)
        .Field("liveColoring", &ColoringExperience::liveColoring);

    // OpenCamera is missing because it takes two arguments, one of them a callback. TakePhoto and
    // WriteTextureToGallery are left to code too, as they pass a texture whose ownership the
    // caller must handle.
    r.Class<BetterPhotoBooth, Behaviour>("BetterPhotoBooth")
        .Field("albumName", &BetterPhotoBooth::albumName)
        .Field("savedImageName", &BetterPhotoBooth::savedImageName)
        .Field("photoBoothCanvas", &BetterPhotoBooth::photoBoothCanvas)
        .Field("webcamImage", &BetterPhotoBooth::webcamImage)
        .Field("photoBoothCamera", &BetterPhotoBooth::photoBoothCamera)
        .Field("canSwitchCameras", &BetterPhotoBooth::canSwitchCameras)
        .Field("wcTex", &BetterPhotoBooth::wcTex)
        .Field("wcTexIndex", &BetterPhotoBooth::wcTexIndex)
        .Method("CloseCamera", &BetterPhotoBooth::CloseCamera)
        .Method("CycleCameras", &BetterPhotoBooth::CycleCameras);
    // Every method the class declares except Start is callable by name, each with one argument at
    // most. Buttons in the overlay chooser need SetOverlayOf, since scene data can pass an object
    // but not a sprite.
    r.Class<PhotoBoothManager, Behaviour>("PhotoBoothManager")
        .Field("betterPhotoBooth", &PhotoBoothManager::betterPhotoBooth)
        .Field("photoCache", &PhotoBoothManager::photoCache)
        .Field("photoPreview", &PhotoBoothManager::photoPreview)
        .Field("photoPreviewImage", &PhotoBoothManager::photoPreviewImage)
        .Field("overlayMenu", &PhotoBoothManager::overlayMenu)
        .Field("overlayImage", &PhotoBoothManager::overlayImage)
        .Method("ButtonSFX", &PhotoBoothManager::ButtonSFX)
        .Method("LoadScene", &PhotoBoothManager::LoadScene)
        .Method("TakePhoto", &PhotoBoothManager::TakePhoto)
        .Method("RetakePhoto", &PhotoBoothManager::RetakePhoto)
        .Method("SavePhoto", &PhotoBoothManager::SavePhoto)
        .Method("OpenOverlayMenu", &PhotoBoothManager::OpenOverlayMenu)
        .Method("SetOverlay", &PhotoBoothManager::SetOverlay)
        .Method("SetOverlayOf", &PhotoBoothManager::SetOverlayOf);
    // The drag handlers take no argument, so the finger's position has to be found by the handlers
    // themselves.
    r.Class<PhotoBoothOverlay, Behaviour>("PhotoBoothOverlay")
        .Field("dragOffset", &PhotoBoothOverlay::dragOffset)
        .Field("mainCamera", &PhotoBoothOverlay::mainCamera)
        .Field("orthoZoomSpeed", &PhotoBoothOverlay::orthoZoomSpeed)
        .Method("OnBeginDrag", &PhotoBoothOverlay::OnBeginDrag)
        .Method("OnDrag", &PhotoBoothOverlay::OnDrag);
    r.Class<photoInstructionsManager, Behaviour>("photoInstructionsManager").Method("gotoScene", &photoInstructionsManager::gotoScene);
    // The lower-case class name is part of the registered string and has to stay exactly as
    // written.
    r.Class<cameraTest, Behaviour>("cameraTest")
        .Field("camAvailable", &cameraTest::camAvailable)
        .Field("cameraTexture", &cameraTest::cameraTexture)
        .Field("background", &cameraTest::background)
        .Field("fit", &cameraTest::fit)
        .Field("frontFacing", &cameraTest::frontFacing)
        .Method("switchCamera", &cameraTest::switchCamera);
    // The two Touch members are not exposed; the positions and distances held as plain numbers and
    // vectors are.
    r.Class<PinchZoom, Behaviour>("PinchZoom")
        .Field("CameraZoomSpeed", &PinchZoom::CameraZoomSpeed)
        .Field("CurrentCameraZoom", &PinchZoom::CurrentCameraZoom)
        .Field("touchZeroPrevPos", &PinchZoom::touchZeroPrevPos)
        .Field("touchOnePrevPos", &PinchZoom::touchOnePrevPos)
        .Field("prevTouchDeltaMag", &PinchZoom::prevTouchDeltaMag)
        .Field("touchDeltaMag", &PinchZoom::touchDeltaMag)
        .Field("deltaMagnitudediff", &PinchZoom::deltaMagnitudediff);
    // It has no members to expose, but still needs an entry so that scene data can attach it by
    // name.
    r.Class<scissorControl, Behaviour>("scissorControl");
    r.Class<VideoExporter, Behaviour>("VideoExporter")
        .Field("camera", &VideoExporter::camera)
        .Field("recordSeconds", &VideoExporter::recordSeconds);
}

// Covers the video exporter alone. RegionCapture::savedTexture is a reference into the scene
// handoff, so a capture kept for a later scene is not cleared by this call.
void ResetCaptureStatics() {
    VideoExporter::ResetStatics();
}

}  // namespace arbook

#pragma once
// A region capture set up as a coloring page uses it, on the real renderer: an AR camera at the origin
// with the camera background, the background plane, and a tracked page whose region (a 10 x 10 plane
// scaled to the colored area) carries the capture and its orthographic render camera.
#include <opencv2/imgproc.hpp>

#include "capture/region_capture.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/pixel_buffer.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/tracker/camera_background.h"

namespace arbook::testing {

struct CaptureRig {
    static constexpr int kRegionLayer = 8;
    Ref<Camera> arCamera;
    Ref<CameraBackgroundBehaviour> background;
    Ref<GameObject> plane;
    Ref<GameObject> page;
    Ref<GameObject> region;
    Ref<RegionCapture> capture;
    Ref<Camera> renderCamera;
    std::uint64_t frameIndex = 0;

    // A region of width x height metres in the middle of the page.
    void Build(float width, float height) {
        auto cam = GameObject::Create("ARCamera");
        cam->tag = "MainCamera";
        arCamera = cam->AddComponent<Camera>();
        arCamera->clearFlags = CameraClearFlags::SolidColor;
        arCamera->nearClipPlane = 0.01f;
        background = cam->AddComponent<CameraBackgroundBehaviour>();

        plane = GameObject::Create("BackgroundPlane");
        plane->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Quad);
        auto planeRenderer = plane->AddComponent<MeshRenderer>();
        planeRenderer->SetSharedMaterial(Material::New(Shader::Find("AR/CameraBackground")));
        planeRenderer->SetEnabled(false);
        plane->AddComponent<CameraBackgroundPlane>()->arCamera = arCamera;

        page = GameObject::Create("Page");
        region = GameObject::Create("Region");
        region->layer = kRegionLayer;
        region->transform()->SetParent(page->transform(), false);
        region->transform()->SetLocalScale({width / 10, 1, height / 10});
        region->AddComponent<MeshFilter>()->sharedMesh = Mesh::New(*Mesh::Primitive(PrimitiveType::Plane));
        auto look = Material::New(Shader::Find("Unlit/Texture"));
        look->SetMainTexture(Texture2D::New(2, 2));
        region->AddComponent<MeshRenderer>()->SetSharedMaterial(look);

        auto rc = GameObject::Create("RenderCamera");
        rc->transform()->SetParent(region->transform(), false);
        rc->transform()->SetLocalPosition({0, 1, 0});
        rc->transform()->SetLocalRotation(math::Euler(90, 0, 0));
        // World scale (width, height) / 10: the ortho size frames the plane's 10 units exactly.
        rc->transform()->SetLocalScale({1, height / 10, 10 / height});
        renderCamera = rc->AddComponent<Camera>();
        renderCamera->orthographic = true;
        renderCamera->clearFlags = CameraClearFlags::SolidColor;
        renderCamera->nearClipPlane = 0.01f;
        renderCamera->farClipPlane = 10;
        rc->SetActive(false);

        capture = region->AddComponent<RegionCapture>();
        capture->arCamera = arCamera;
        capture->backgroundPlane = plane;
        capture->renderCamera = renderCamera;
        capture->writeToDisk = true;
    }

    // Shows an 8-bit BGR camera picture as the camera image; with the lens's intrinsics, the AR camera follows
    // the lens as on a device.
    void ShowFrame(const cv::Mat& bgr, const CameraIntrinsics& lens = {}) {
        cv::Mat rgba;
        cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
        std::vector<std::uint8_t> bytes(rgba.data, rgba.data + rgba.total() * 4);
        TrackingState state;
        state.image.pixels = PixelBuffer::Make(rgba.cols, rgba.rows, PixelFormat::RGBA8, RowOrder::TopDown, std::move(bytes));
        state.image.index = ++frameIndex;
        state.image.intrinsics = lens;
        background->UpdateFrame(state);
    }

    // The saved capture as an 8-bit BGR picture, top row first.
    static cv::Mat SavedPicture() {
        const auto& tex = RegionCapture::savedTexture;
        cv::Mat out(tex->height(), tex->width(), CV_8UC3);
        for (int y = 0; y < tex->height(); ++y)
            for (int x = 0; x < tex->width(); ++x) {
                const Color32 c = tex->GetPixel32(x, tex->height() - 1 - y);
                out.at<cv::Vec3b>(y, x) = {c.b, c.g, c.r};
            }
        return out;
    }
};

}  // namespace arbook::testing

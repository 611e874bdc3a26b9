/*
 * Converts points between world, viewport and screen space for a camera, and keeps the list of
 * enabled cameras. World points pass through the view matrix, the projection and the pixel
 * rectangle in turn, and the reverse methods undo those steps. The rectangle also sets the aspect
 * ratio, so a change of target size alters the projection unless a custom matrix is set. Enabling
 * and disabling maintain the shared list that the camera queries search.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/rendering.h"

namespace arbook {

namespace {
// Holds raw pointers, so a camera must leave before its memory goes; listed_ mirrors whether it is
// in here.
std::vector<Camera*>& Listed() {
    static std::vector<Camera*> listed;
    return listed;
}
Ref<Camera>& Current() {
    static Ref<Camera> current;
    return current;
}
}  // namespace

// ---- events ------------------------------------------------------------------------------------

int CameraEvent::Add(Object* owner, Fn fn) {
    // Tokens are not reused, even after Clear, so an old token cannot remove a newer listener.
    int token = next_++;
    // The separate flag tells a listener added without an owner, which stays, from one whose owner
    // has died; both have an empty Ref.
    listeners_.push_back({token, Ref<Object>(owner), owner != nullptr, std::move(fn)});
    return token;
}

void CameraEvent::Remove(int token) {
    std::erase_if(listeners_, [token](const Listener& l) { return l.token == token; });
}

void CameraEvent::Invoke(Camera& camera) {
    std::erase_if(listeners_, [](const Listener& l) { return l.hasOwner && !l.owner; });
    if (listeners_.empty()) return;  // the usual case, every camera every frame: no snapshot
    // Listeners may add or remove others while running, which would upset a loop over the list
    // itself. One added during this call first runs at the next Invoke.
    auto snapshot = listeners_;
    for (const auto& l : snapshot) {
        if (l.hasOwner && !l.owner) continue;  // died during an earlier listener
        // Removed by an earlier listener of this call: skip it too.
        bool still = std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.token == l.token; });
        if (still) l.fn(camera);
    }
}

// ---- placement and projection ---------------------------------------------------------------------

void Camera::TargetSize(int& width, int& height) const {
    if (targetTexture) {
        width = targetTexture->width();
        height = targetTexture->height();
    } else {
        Rendering::ScreenSize(width, height);
    }
}

RectInt Camera::pixelRect() const {
    int w = 0, h = 0;
    TargetSize(w, h);
    // Rounds edges rather than sizes, so neighbouring rectangles meet without gap or overlap: two
    // halves of a 101 pixel target become 0..51 and 51..101.
    auto edge = [](float v, int size) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * size)); };
    int x0 = edge(rect.x, w), x1 = edge(rect.x + rect.width, w);
    int y0 = edge(rect.y, h), y1 = edge(rect.y + rect.height, h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

float Camera::aspect() const {
    RectInt r = pixelRect();
    return r.height > 0 && r.width > 0 ? static_cast<float>(r.width) / r.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    if (!t) return Mat4(1.0f);
    // Uses scale 1, so scaling the camera's object does not distort the view.
    return glm::inverse(math::TRS(t->position(), t->rotation(), Vec3(1)));
}

Mat4 Camera::projectionMatrix() const {
    if (customProjection_) return projection_;
    const float a = aspect();
    // Keeps far beyond near, since equal planes would divide by zero in the projection.
    const float n = nearClipPlane, f = farClipPlane > nearClipPlane ? farClipPlane : nearClipPlane + 1e-3f;
    if (orthographic) return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f);
    return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, a, n, f);
}

void Camera::SetProjectionMatrix(const Mat4& m) {
    projection_ = m;
    customProjection_ = true;
}

void Camera::ResetProjectionMatrix() { customProjection_ = false; }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    return ViewportPointOf(worldToCameraMatrix(), projectionMatrix(), world);
}

Vec3 Camera::ViewportPointOf(const Mat4& worldToCamera, const Mat4& projection, const Vec3& world) {
    const Vec4 view = worldToCamera * Vec4(world, 1.0f);
    const Vec4 clip = projection * view;
    // A point in the camera's own plane has no projection, so it gets the centre. Points behind a
    // perspective camera have negative w and come out mirrored; callers tell them by negative z.
    // With a 90 degree view and aspect 1, view point (5, 0, 10) gives (0.75, 0.5, 10).
    if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, view.z};
    return {(clip.x / clip.w + 1) * 0.5f, (clip.y / clip.w + 1) * 0.5f, view.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    const Mat4 invP = glm::inverse(projectionMatrix());
    const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    // Unprojects the viewport position on the near and far planes, then follows that line to view
    // depth v.z. This serves perspective, orthographic and custom matrices alike, and depths
    // outside the planes extrapolate.
    Vec4 a = invP * Vec4(nx, ny, -1, 1);
    Vec4 b = invP * Vec4(nx, ny, 1, 1);
    a /= a.w;
    b /= b.w;
    Vec3 pa(a), pb(b);
    Vec3 view = pa;
    if (std::abs(pb.z - pa.z) > 1e-12f) view = pa + (pb - pa) * ((v.z - pa.z) / (pb.z - pa.z));
    return Vec3(glm::inverse(worldToCameraMatrix()) * Vec4(view, 1.0f));
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    RectInt r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    RectInt r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

void Camera::Render() { Rendering::DrawCamera(*this); }

// ---- the camera list -----------------------------------------------------------------------------

Ref<Camera> Camera::main() {
    for (Camera* c : Listed())
        if (c->IsAlive() && c->gameObject() && c->gameObject()->CompareTag("MainCamera")) return Ref<Camera>(c);
    return {};
}

std::vector<Ref<Camera>> Camera::allCameras() {
    std::vector<Ref<Camera>> out;
    for (Camera* c : Listed())
        if (c->IsAlive()) out.emplace_back(c);
    return out;
}

// Counts through allCameras to skip listed cameras that are no longer alive, at the cost of
// building the vector.
int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

Ref<Camera> Camera::current() { return Current(); }

void Camera::OnEnable() {
    // A camera enabled again goes to the back, which can change which one main() finds.
    if (!listed_) Listed().push_back(this);
    listed_ = true;
}

void Camera::OnDisable() {
    if (!listed_) return;
    std::erase(Listed(), this);
    listed_ = false;
}

Camera::~Camera() {
    // Covers destruction without a prior OnDisable, which would leave a dangling pointer in the
    // list.
    if (listed_) std::erase(Listed(), this);
}

void Camera::ResetStatics() {
    // Flags are cleared while the pointers are still at hand; otherwise a surviving camera could
    // not list itself at its next OnEnable.
    for (Camera* c : Listed()) c->listed_ = false;
    Listed().clear();
    Current().Reset();
    onPreRender.Clear();
    onPostRender.Clear();
}

void Camera::SetCurrent(const Ref<Camera>& c) { Current() = c; }

}  // namespace arbook

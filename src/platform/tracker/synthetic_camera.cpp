/*
 * Plays a scripted camera: turns a JSON script and the pictures of its tracker data into frames,
 * with the true place of each page in them. Loading parses the script, reads the pictures and
 * checks that every page named has one; the constructor then prepares smaller copies and the
 * backdrop. Rendering finds each page's pose at the given time, warps its picture into the frame,
 * lays hands over it and then adds blur, light, noise and JPEG, in that order. It changes no
 * member, so frames can be asked for in any order.
 */
#include "platform/tracker/synthetic_camera.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/paths.h"
#include "platform/tracker/page_art.h"
#include "platform/tracker/tracker_data.h"
#include "platform/tracker/tracker_file.h"
#include "platform/core/json_lines.h"

namespace arbook {
namespace {

using nlohmann::json;

// Keys place pages within this far of the camera (metres), turned at most this far (degrees), at times up to
// this many seconds: enough for any shot of a book, and far from where the projection's numbers overflow.
constexpr double kMaxDistance = 100, kMaxTurn = 3600, kMaxSeconds = 1e6;
// Pages are drawn only while every corner is at least this far in front of the lens (metres).
constexpr float kNearPlane = 0.01f;

// A missing key counts as success and leaves the default in `out`; only a value that is present
// but malformed or beyond the limit, on either side of zero, fails.
bool ReadVec3(const json& j, const char* key, double limit, Vec3& out) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_array() || v.size() != 3) return false;
    for (const json& x : v)
        if (!x.is_number() || !(std::abs(x.get<double>()) <= limit)) return false;
    out = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    return true;
}

bool InSeconds(const json& v) { return v.is_number() && std::abs(v.get<double>()) <= kMaxSeconds; }

// Whether every corner of a page so placed is in front of the lens.
bool InFront(const Mat4& pose, cv::Size2f metres) {
    // The page lies in its own x/z plane, so y is 0 here. Testing the centre would not do: an A4
    // page lying flat with its centre 0.12 m away has its near edge at 0.12 - 0.1485, behind the
    // lens. ProjectPageCorners clamps such a depth to a tiny positive one, which would throw the
    // corner far across the frame.
    const float w = metres.width / 2, h = metres.height / 2;
    for (const Vec2 c : {Vec2(-w, -h), Vec2(w, -h), Vec2(w, h), Vec2(-w, h)})
        if ((pose * Vec4(c.x, 0, c.y, 1)).z < kNearPlane) return false;
    return true;
}

}  // namespace

// Writes into `s` as it goes, so after a failure it is partly filled and must be dropped. Errors
// carry no file name; Load puts it in front.
bool SyntheticScript::Parse(const std::string& text, const std::string& baseDir, SyntheticScript& s, std::string& error) {
    json j;
    if (!ParseJsonChecked(text, j, error)) return false;
    if (!j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    if (!j.contains("format") || j["format"] != 1) {
        error = "\"format\" must be 1";
        return false;
    }
    // An absent key passes and keeps the value already in `v`, which is how the script's defaults
    // survive. Both ends of the range are allowed.
    const auto number = [&](const char* key, double& v, double lo, double hi) {
        if (!j.contains(key)) return true;
        if (!j[key].is_number() || j[key].get<double>() < lo || j[key].get<double>() > hi) {
            error = std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        }
        v = j[key].get<double>();
        return true;
    };
    // The checker writes doubles, so the whole-number settings pass through one and lose any
    // fraction: a jpeg of 85.7 becomes 85. The seed limit of 4e9 stays below 2^32, so the casts
    // back cannot overflow.
    double seed = s.seed, backdrop = s.backdrop, jpeg = s.jpeg;
    if (!number("seed", seed, 0, 4e9) || !number("backdrop", backdrop, 0, 4e9) || !number("fov", s.fov, 10, 150) ||
        !number("fps", s.fps, 1, 240) || !number("noise", s.noise, 0, 64) || !number("blur", s.blur, 0, 4) ||
        !number("lighting", s.lighting, 0, 0.9) || !number("jpeg", jpeg, 0, 100))
        return false;
    s.seed = static_cast<std::uint32_t>(seed);
    s.backdrop = static_cast<std::uint32_t>(backdrop);
    s.jpeg = static_cast<int>(jpeg);
    if (j.contains("size")) {
        const json& v = j["size"];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() || v[0] < 32 ||
            v[1] < 32 || v[0] > 4096 || v[1] > 4096) {
            error = "\"size\" must be [width, height] in pixels, 32 to 4096";
            return false;
        }
        s.size = cv::Size(v[0].get<int>(), v[1].get<int>());
    }
    if (!j.contains("tracker") || !j["tracker"].is_string()) {
        error = "\"tracker\" must name the tracker data holding the pages";
        return false;
    }
    std::filesystem::path tracker = j["tracker"].get<std::string>();
    // A relative path counts from the script's folder, not the working directory: "../book.json"
    // in a script under "shots" becomes "book.json".
    s.trackerData = (tracker.is_absolute() ? tracker : std::filesystem::path(baseDir) / tracker).lexically_normal().string();
    if (j.contains("pages")) {
        if (!j["pages"].is_array()) {
            error = "\"pages\" must be a list";
            return false;
        }
        // List order is drawing order: where two pages overlap in the frame, the later one covers
        // the earlier.
        for (const json& p : j["pages"]) {
            SyntheticPageTrack track;
            if (!p.is_object() || !p.contains("target") || !p["target"].is_string() || !p.contains("keys") ||
                !p["keys"].is_array() || p["keys"].empty()) {
                error = "every page needs \"target\" and a non-empty list of \"keys\"";
                return false;
            }
            track.target = p["target"].get<std::string>();
            for (const json& k : p["keys"]) {
                SyntheticPose pose;
                if (!k.is_object() || !k.contains("at") || !k["at"].is_number()) {
                    error = "page \"" + track.target + "\": every key needs \"at\" and optional [x, y, z] \"position\", \"rotation\"";
                    return false;
                }
                const std::string key = "page \"" + track.target + "\" key " + std::to_string(track.keys.size() + 1) + ": ";
                if (!InSeconds(k["at"])) {
                    error = key + "\"at\" must be seconds from -1e6 to 1e6";
                    return false;
                }
                if (!ReadVec3(k, "position", kMaxDistance, pose.position)) {
                    error = key + "\"position\" must be [x, y, z] in metres, each from -100 to 100";
                    return false;
                }
                if (!ReadVec3(k, "rotation", kMaxTurn, pose.rotation)) {
                    error = key + "\"rotation\" must be [x, y, z] in degrees, each from -3600 to 3600";
                    return false;
                }
                pose.at = k["at"].get<double>();
                // Equal times are allowed and make a cut: with keys at 0, 1, 1 and 2, the page
                // reaches the second key at time 1 and goes on from the third just after it.
                // PoseAt relies on this order when it searches.
                if (!track.keys.empty() && pose.at < track.keys.back().at) {
                    error = "page \"" + track.target + "\": keys must be in time order";
                    return false;
                }
                track.keys.push_back(pose);
            }
            s.pages.push_back(track);
        }
    }
    if (j.contains("occlusions")) {
        if (!j["occlusions"].is_array()) {
            error = "\"occlusions\" must be a list";
            return false;
        }
        // The target is not compared with the list of pages; an occlusion whose page is not in
        // view draws nothing. A cover that is absent or not a number keeps the default, and others
        // are held to 0..1.
        for (const json& o : j["occlusions"]) {
            SyntheticOcclusion occ;
            if (!o.is_object() || !o.contains("target") || !o["target"].is_string() || !o.contains("from") ||
                !InSeconds(o["from"]) || !o.contains("to") || !InSeconds(o["to"])) {
                error = "every occlusion needs \"target\", \"from\" and \"to\" (seconds from -1e6 to 1e6)";
                return false;
            }
            occ.target = o["target"].get<std::string>();
            occ.from = o["from"].get<double>();
            occ.to = o["to"].get<double>();
            if (o.contains("cover") && o["cover"].is_number()) occ.cover = std::clamp(o["cover"].get<double>(), 0.0, 1.0);
            s.occlusions.push_back(occ);
        }
    }
    return true;
}

// The pages must include every target of the script, with a picture that is not empty: Render
// looks them up with at(), which throws for an unknown name. Load checks this before it gets here.
SyntheticCamera::SyntheticCamera(SyntheticScript script, std::map<std::string, PagePicture> pages)
    : script_(std::move(script)) {
    camera_ = CameraIntrinsics::FromFieldOfView(script_.size.width, script_.size.height, static_cast<float>(script_.fov));
    for (auto& [name, p] : pages) {
        // Grey pictures are turned into BGR, because Render blends pages with a three-channel
        // frame.
        std::vector<cv::Mat> pyr{p.picture.channels() == 1 ? cv::Mat() : p.picture};
        if (p.picture.channels() == 1) cv::cvtColor(p.picture, pyr[0], cv::COLOR_GRAY2BGR);
        // Halves until a level is at most 32 wide: a 384 pixel page gives levels of 384, 192, 96,
        // 48 and 24.
        while (pyr.back().cols > 32) {
            cv::Mat next;
            cv::pyrDown(pyr.back(), next);
            pyr.push_back(next);
        }
        pyramids_[name] = std::move(pyr);
        metres_[name] = p.metres;
    }
    backdrop_ = DrawBackdrop(script_.backdrop, script_.size.width, script_.size.height);
}

// `out` is set only on success. `error` first receives the bare reason from the failing step and
// is then wrapped with the script's path.
bool SyntheticCamera::Load(const std::string& scriptPath, std::unique_ptr<SyntheticCamera>& out, std::string& error) {
    std::string text;
    // A regular file of bounded size: never a pipe to wait on.
    if (!ReadInputFile(scriptPath, 16 * 1024 * 1024, text, error)) {
        error = "camera script \"" + scriptPath + "\": cannot be read (" + error + ")";
        return false;
    }
    SyntheticScript script;
    if (!SyntheticScript::Parse(text, std::filesystem::path(scriptPath).parent_path().string(), script, error)) {
        error = "camera script \"" + scriptPath + "\": " + error;
        return false;
    }
    std::string data;
    if (!ReadTextFile(script.trackerData, data, error)) {
        error = "camera script \"" + scriptPath + "\": its tracker data \"" + script.trackerData + "\" cannot be read";
        return false;
    }
    std::map<std::string, PagePicture> pages;
    // Tracker data comes in two forms: a built file carries the pictures itself, while a
    // definition text names picture files to read. Both end as the same map from page name to
    // picture and printed size.
    if (IsBuiltTrackerFile(data)) {
        std::vector<PageModel> models;
        if (!ReadTrackerFile(data, models, error)) {
            error = "camera script \"" + scriptPath + "\": tracker data \"" + script.trackerData + "\": " + error;
            return false;
        }
        for (auto& m : models) pages[m.name] = {PagePyramidLevel(m, 0), m.sizeMetres};
    } else {
        std::vector<TargetDefinition> targets;
        if (!ParseTrackerData(data, std::filesystem::path(script.trackerData).parent_path(), script.trackerData, targets,
                              error)) {
            error = "camera script \"" + scriptPath + "\": tracker data \"" + script.trackerData + "\": " + error;
            return false;
        }
        for (const auto& t : targets) {
            cv::Mat picture = ReadPicture(t.imagePath.string());
            if (picture.empty()) continue;  // a page without a picture cannot be shown to the camera
            pages[t.name] = {picture, cv::Size2f(t.size.x, t.size.y)};
        }
    }
    for (const auto& p : script.pages)
        if (!pages.count(p.target)) {
            error = "camera script \"" + scriptPath + "\": page \"" + p.target + "\" has no picture in \"" +
                    script.trackerData + "\"";
            return false;
        }
    out = std::make_unique<SyntheticCamera>(std::move(script), std::move(pages));
    return true;
}

// False before the first key and after the last: a page is in view only between its keys and is
// never carried on beyond them. With keys at 0, 2 and 4, time 3 picks the keys at 2 and 4 and a
// fraction of 0.5.
bool SyntheticCamera::PoseAt(const SyntheticPageTrack& track, double t, Mat4& pose) const {
    if (track.keys.empty() || t < track.keys.front().at || t > track.keys.back().at) return false;
    std::size_t i = 0;
    while (i + 1 < track.keys.size() && track.keys[i + 1].at < t) ++i;
    const SyntheticPose& a = track.keys[i];
    const SyntheticPose& b = i + 1 < track.keys.size() ? track.keys[i + 1] : a;
    // Two keys at one time, or a lone key standing in for both, would divide by zero; the fraction
    // is then 0.
    const float f = b.at > a.at ? static_cast<float>((t - a.at) / (b.at - a.at)) : 0.0f;
    const Vec3 position = a.position + (b.position - a.position) * f;
    // Angles are blended number by number, not by the shortest way: from 0 to 360 degrees the page
    // makes a full turn.
    const Vec3 rotation = a.rotation + (b.rotation - a.rotation) * f;
    pose = math::TRS(position, math::Euler(rotation), Vec3(1));
    return true;
}

cv::Mat SyntheticCamera::Render(double t, std::uint64_t frameNumber, std::vector<SyntheticTruth>* truth) const {
    cv::Mat frame = backdrop_.clone();
    std::vector<SyntheticTruth> seen;
    // Runs parallel to `seen`: each page drawn adds one entry to both, and the blur step pairs
    // them by index. A page skipped below must therefore leave before either push.
    std::vector<std::array<cv::Point2f, 4>> before;
    for (const SyntheticPageTrack& track : script_.pages) {
        Mat4 pose;
        if (!PoseAt(track, t, pose)) continue;
        const cv::Size2f metres = metres_.at(track.target);
        SyntheticTruth tr;
        tr.target = track.target;
        tr.pose = pose;
        tr.corners = ProjectPageCorners(pose, metres, camera_);
        // pose[3] is the page's centre, which must be 5 cm away or more, besides each corner
        // passing the near plane.
        if (Vec4 c = pose[3]; c.z < 0.05f || !InFront(pose, metres)) continue;  // behind or at the lens
        // The picture level nearest the page's size in the frame, so the warp does not alias.
        const auto& pyr = pyramids_.at(track.target);
        const double width = cv::norm(tr.corners[1] - tr.corners[0]);
        // Takes the smallest level still as wide as the page's top edge: at 174 pixels, a 384
        // pixel page uses the 192 level, as 96 would have to be enlarged.
        std::size_t level = 0;
        while (level + 1 < pyr.size() && pyr[level + 1].cols >= width) ++level;
        const cv::Mat& pic = pyr[level];
        // The page's edges, at -0.5 and size - 0.5 of the full picture, on this level of cv::pyrDown (which
        // centres level pixel b on full-picture pixel 2^level b).
        const cv::Size full = pyr.front().size();
        const float k = 1.0f / static_cast<float>(1 << level);
        // For level 1 of a 384 pixel wide page, k is 0.5 and the edges lie at -0.25 and 191.75.
        // Using 0 and the level's width instead would shift the page against its true corners.
        const float x0 = -0.5f * k, y0 = -0.5f * k, x1 = (full.width - 0.5f) * k, y1 = (full.height - 0.5f) * k;
        const std::array<cv::Point2f, 4> src{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
        // Warp and blend only over the page's bounding box.
        const cv::Rect roi = cv::boundingRect(std::vector<cv::Point2f>(tr.corners.begin(), tr.corners.end())) &
                             cv::Rect(0, 0, frame.cols, frame.rows);
        double inside = 0;
        if (roi.area() > 0) {
            cv::Mat h = cv::getPerspectiveTransform(src.data(), tr.corners.data());
            // The warp writes into a matrix that starts at the box's corner, so frame positions
            // are moved by that corner after the perspective step, hence shift on the left.
            const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, -roi.x, 0, 1, -roi.y, 0, 0, 1);
            h = shift * h;
            cv::Mat mask(pic.size(), CV_8U, cv::Scalar(255)), warpedMask, warped;
            // The picture repeats its border pixels while the mask falls to black outside. With a
            // black border here as well, the half-covered edge pixels would be darkened twice.
            cv::warpPerspective(pic, warped, h, roi.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            cv::warpPerspective(mask, warpedMask, h, roi.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
            // Soft page edges: blend by the warped coverage.
            cv::Mat alpha, alpha3, f32, w32;
            warpedMask.convertTo(alpha, CV_32F, 1.0 / 255);
            cv::cvtColor(alpha, alpha3, cv::COLOR_GRAY2BGR);
            // A view into the frame, not a copy: converting back into it below, with size and type
            // unchanged, writes the blended pixels straight into the frame.
            cv::Mat target = frame(roi);
            target.convertTo(f32, CV_32FC3);
            warped.convertTo(w32, CV_32FC3);
            // A pixel with coverage 0.25 keeps three quarters of what was there and takes one
            // quarter of the page. Scalar::all is needed to reach all three channels.
            f32 = f32.mul(cv::Scalar::all(1) - alpha3) + w32.mul(alpha3);
            f32.convertTo(target, CV_8UC3);
            inside = cv::sum(warpedMask)[0] / 255.0;
        }
        const double total = cv::contourArea(std::vector<cv::Point2f>(tr.corners.begin(), tr.corners.end()));
        // Share of the page's projected area that falls inside the frame, capped because soft
        // edges can add up to slightly more. A page wholly outside the frame is still reported,
        // with 0, and a hand does not lower this value.
        tr.inView = total > 0 ? std::min(1.0, inside / total) : 0;
        // Where the page was a moment earlier, for motion blur.
        Mat4 earlier;
        // In seconds: a blur of 0.5 at 30 frames per second looks back 1/60 s. The time is held at
        // the page's first key, and where no earlier place can be had the present corners are
        // used, which counts as no motion.
        const double exposure = script_.blur / script_.fps;
        // (Not from behind the lens, where the page has no place in the frame.)
        before.push_back(exposure > 0 && PoseAt(track, std::max(track.keys.front().at, t - exposure), earlier) &&
                                 InFront(earlier, metres)
                             ? ProjectPageCorners(earlier, metres, camera_)
                             : tr.corners);
        seen.push_back(tr);
    }
    // A hand over the page: a skin-coloured shape over the given share of it, reaching past its edge.
    for (const SyntheticOcclusion& o : script_.occlusions) {
        if (t < o.from || t > o.to) continue;
        for (SyntheticTruth& tr : seen) {
            if (tr.target != o.target) continue;
            const auto& c = tr.corners;
            const float k = static_cast<float>(o.cover);
            std::vector<cv::Point> hand;
            // The shape runs along the top and bottom edges from 0.3 of their length outside the
            // left side to `cover` of it inside, so the cover is a share of the page's width,
            // counted from the left.
            for (cv::Point2f p : {c[0] + (c[0] - c[1]) * 0.3f, c[0] + (c[1] - c[0]) * k, c[3] + (c[2] - c[3]) * k,
                                  c[3] + (c[3] - c[2]) * 0.3f})
                hand.emplace_back(cvRound(p.x), cvRound(p.y));
            cv::fillConvexPoly(frame, hand, cv::Scalar(120, 150, 205), cv::LINE_AA);
            // Hands on one page all start from its left edge, so the widest sets the covered
            // share; adding them up would count the overlap twice.
            tr.covered = std::max(tr.covered, o.cover);
        }
    }
    // Motion blur: the whole frame smeared along the fastest page's motion during the exposure.
    double longest = 0;
    cv::Point2f smear;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Half the summed movement of two opposite corners is the movement of the point midway
        // between them, so a page turning on the spot smears little.
        const cv::Point2f d = (seen[i].corners[0] + seen[i].corners[2] - before[i][0] - before[i][2]) * 0.5f;
        if (cv::norm(d) > longest) longest = cv::norm(d), smear = d;
    }
    if (longest > 0.75) {
        // The direction must be taken before the length is capped, or it would no longer have
        // length 1.
        const cv::Point2f dir = smear * (1.0f / static_cast<float>(longest));
        // A smear longer than the frame's diagonal looks the same as one of the diagonal.
        longest = std::min(longest, std::hypot(frame.cols, frame.rows));
        // An odd size gives the kernel a middle pixel, so the smear does not shift the picture: a
        // length of 6.2 gives 7, and 8 gives 9.
        const int n = static_cast<int>(std::ceil(longest)) | 1;
        cv::Mat kernel(n, n, CV_32F, cv::Scalar(0));
        // Samples run from minus half to plus half the length in steps of at most a quarter pixel,
        // so the line has no gaps. The clamp keeps rounded ends inside the kernel.
        for (int s = 0; s < 4 * n; ++s) {
            const float a = (s / (4.0f * n) - 0.5f) * static_cast<float>(longest);
            const int x = std::clamp(cvRound(n / 2 + dir.x * a), 0, n - 1), y = std::clamp(cvRound(n / 2 + dir.y * a), 0, n - 1);
            kernel.at<float>(y, x) += 1;
        }
        // Weights adding up to 1 keep the frame's brightness.
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(frame, frame, -1, kernel);
    }
    // Light drifting slowly, then sensor noise, then the phone's JPEG.
    if (script_.lighting > 0) {
        const double phase = (script_.seed % 97) * 0.1;
        // With lighting at 0.1 the contrast swings between 0.9 and 1.1 every 6 seconds and the
        // brightness by 2.5 grey levels every 4.3. The unequal periods keep the two from moving in
        // step, and the seed sets where they start.
        const double gain = 1 + script_.lighting * std::sin(2 * CV_PI * t / 6.0 + phase);
        const double bias = 25 * script_.lighting * std::sin(2 * CV_PI * t / 4.3 + 2 * phase);
        frame.convertTo(frame, CV_8UC3, gain, bias);
    }
    if (script_.noise > 0) {
        // The seed fills the upper half of the state and the frame number the lower, so a frame
        // rendered again gets the same noise and its neighbours get other noise.
        cv::RNG rng(0x27d4eb2fULL ^ (static_cast<std::uint64_t>(script_.seed) << 32) ^ frameNumber);
        // Signed 16 bits, since half the noise is negative; 8 unsigned bits would cut that half
        // off and brighten the frame. Values are clipped to 0..255 only in the last conversion.
        cv::Mat noise(frame.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(script_.noise));
        cv::Mat sum;
        frame.convertTo(sum, CV_16SC3);
        sum += noise;
        sum.convertTo(frame, CV_8UC3);
    }
    // Encoding and decoding at once leaves the compression's marks in the pixels; a quality of 0
    // turns the step off.
    if (script_.jpeg > 0) {
        std::vector<uchar> bytes;
        cv::imencode(".jpg", frame, bytes, {cv::IMWRITE_JPEG_QUALITY, script_.jpeg});
        frame = cv::imdecode(bytes, cv::IMREAD_COLOR);
    }
    // The corners handed over are those at time `t`, the end of the exposure, while the smear is
    // centred on them.
    if (truth) *truth = std::move(seen);
    return frame;
}

}  // namespace arbook

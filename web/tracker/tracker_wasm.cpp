// The tracker session as C functions for the browser's tracker worker (tracker_worker.js). One session per
// module instance; the worker owns it, so nothing here is shared between threads.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tracker/tracker_session.h"

namespace {

arbook::TrackerSession& Session() {
    static arbook::TrackerSession session;
    return session;
}
std::string g_error;
std::vector<std::uint8_t> g_pixels, g_file;
std::vector<float> g_results;

}  // namespace

// A target's record in the results: id, detected now (0/1), 8 smoothed corners, 8 raw corners, 16 pose values.
constexpr int kRecordFloats = 34;

extern "C" {

// Space in the module's memory for the next file or frame: the worker copies the bytes there.
std::uint8_t* arbook_tracker_file_buffer(int size) {
    g_file.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return g_file.data();
}
std::uint8_t* arbook_tracker_frame_buffer(int size) {
    g_pixels.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return g_pixels.data();
}

// Load the built tracker data file in the file buffer: its page count, or -1 (arbook_tracker_error says why).
int arbook_tracker_load() {
    g_error.clear();
    const std::string bytes(g_file.begin(), g_file.end());
    g_file.clear();
    g_file.shrink_to_fit();
    if (!Session().Load(bytes, g_error)) return -1;
    return static_cast<int>(Session().PageCount());
}
const char* arbook_tracker_error() { return g_error.c_str(); }

// Track the frame in the frame buffer; the number of targets found (their records in arbook_tracker_results).
int arbook_tracker_frame(int width, int height, int channels, double time, float fx, float fy, float cx, float cy) {
    const std::size_t need = static_cast<std::size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) *
                             (channels > 0 ? channels : 0);
    g_results.clear();
    if (need == 0 || need > g_pixels.size()) return 0;
    const auto& targets = Session().Frame(g_pixels.data(), width, height, channels, time, {fx, fy, cx, cy});
    for (const auto& t : targets) {
        g_results.push_back(static_cast<float>(t.id));
        g_results.push_back(t.detectedNow ? 1.0f : 0.0f);
        g_results.insert(g_results.end(), t.corners.begin(), t.corners.end());
        g_results.insert(g_results.end(), t.rawCorners.begin(), t.rawCorners.end());
        g_results.insert(g_results.end(), t.pose.begin(), t.pose.end());
    }
    return static_cast<int>(targets.size());
}
const float* arbook_tracker_results() { return g_results.data(); }
int arbook_tracker_record_floats() { return kRecordFloats; }
const char* arbook_tracker_name(int i) {
    const auto& targets = Session().targets();
    return i >= 0 && static_cast<std::size_t>(i) < targets.size() ? targets[i].name.c_str() : "";
}
// Whether the last frame ran a full detection, and how long the tracker took on it (its own clock).
int arbook_tracker_ran_detection() { return Session().stats().ranDetection ? 1 : 0; }
double arbook_tracker_last_ms() { return Session().stats().lastMs; }
void arbook_tracker_forget() { Session().Forget(); }

}  // extern "C"

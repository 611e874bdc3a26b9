#pragma once
// Game time, advanced once per Engine::Step.
namespace arbook {

struct Time {
    // Slack for comparing times that are sums of float steps ("has the clip reached its end?").
    static constexpr double kEpsilon = 1e-5;

    static inline float deltaTime = 0;           // seconds of game time in this frame (fixedDeltaTime inside FixedUpdate)
    static inline float unscaledDeltaTime = 0;   // the step's dt before timeScale
    static inline float time = 0;                // game time since start, advanced at the start of each frame
    static inline float unscaledTime = 0;
    static inline float fixedDeltaTime = 0.02f;
    static inline float fixedTime = 0;
    static inline float timeScale = 1;
    static inline int frameCount = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = time = unscaledTime = fixedTime = 0;
        fixedDeltaTime = 0.02f;
        timeScale = 1;
        frameCount = 0;
    }
};

}  // namespace arbook

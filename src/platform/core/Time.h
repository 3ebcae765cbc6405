#pragma once
// Game time and frame time. Game time is scaled by timeScale (0 freezes it); unscaled time
// always runs. Inside a physics step, deltaTime() reads the step length.
namespace kz {

struct TimeState {
    double time = 0;            // game time since start
    double unscaledTime = 0;
    double fixedTime = 0;       // game time of the last physics step
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    // A stalled frame counts as at most this much game time, so physics does not explode.
    float maximumDeltaTime = 1.f / 3.f;
    long long frameCount = 0;
    int targetFrameRate = -1;   // -1: the platform's default
    bool inPhysicsStep = false;
};

// Reads and settings of the running engine's time, for game code.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    static float timeScale();
    static void setTimeScale(float scale);
    static double time();
    static double unscaledTime();
    static long long frameCount();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float seconds);
};

}  // namespace kz

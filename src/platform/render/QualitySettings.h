#pragma once
// Quality levels: a named list (Low, Medium, High by default; the game starts at index 2)
// with the settings the renderer reads each frame. Headless runs keep the level and its
// values (the particle budget caps simulated particles there too).
#include <string>
#include <vector>

namespace kz {

struct QualityLevel {
    std::string name;
    float renderScale = 1;       // the 3D scene is drawn at this fraction of the screen size
    int msaaSamples = 0;         // 0, 2, 4 or 8
    int particleBudget = 1000;   // most live particles one particle system may have
    int pixelLightCount = 4;     // lights that reach one object (at most 8)
    bool vsync = true;
};

class QualitySettings {
public:
    static int qualityLevel();
    // Index into names(); out of range is clamped to the list, with a warning.
    // applyExpensiveChanges is accepted for the callers' sake: every change applies at once.
    static void setQualityLevel(int index, bool applyExpensiveChanges = true);
    static const QualityLevel& current();
    static const std::vector<QualityLevel>& levels();
    static std::vector<std::string> names();
    // Replaces the list (at least one level); the current index is clamped into it.
    static bool setLevels(std::vector<QualityLevel> levels);
    // The built-in list, level 2.
    static void reset();
    static constexpr int kDefaultLevel = 2;
};

}  // namespace kz

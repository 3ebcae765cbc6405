/*
 * Keeps one process-wide list of quality levels and the index of the level in use. Both sit in a
 * function-local static that starts from the built-in list on first use. Every path that changes
 * them clamps the index into the list and refuses an empty list, and that is what lets current()
 * index without a check.
 */
#include "platform/render/QualitySettings.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace kz {

namespace {
std::vector<QualityLevel> builtIn() {
    return {
        // Index 2 ("Medium", the default) draws at full size without multisampling, which keeps
        // 60 frames a second within reach on phones and on software GL.
        {"Very Low", 0.5f, 0, 50, 1, true},
        {"Low", 0.75f, 0, 100, 1, true},
        {"Medium", 1.0f, 0, 300, 2, true},
        {"High", 1.0f, 2, 600, 4, true},
        {"Very High", 1.0f, 4, 1000, 4, true},
        {"Ultra", 1.0f, 8, 2000, 8, true},
    };
}
struct State {
    std::vector<QualityLevel> levels = builtIn();
    int index = QualitySettings::kDefaultLevel;
};
State& st() {
    static State s;
    return s;
}
}  // namespace

int QualitySettings::qualityLevel() { return st().index; }

void QualitySettings::setQualityLevel(int index, bool) {
    const int last = static_cast<int>(st().levels.size()) - 1;
    if (index < 0 || index > last) {
        log::warning("Quality level {} does not exist (0..{}); using {}", index, last, std::clamp(index, 0, last));
        index = std::clamp(index, 0, last);
    }
    st().index = index;
}

// The reference points into the list, so take it afresh after setLevels() or reset(), which
// replace the elements.
const QualityLevel& QualitySettings::current() { return st().levels[st().index]; }
const std::vector<QualityLevel>& QualitySettings::levels() { return st().levels; }

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> n;
    for (const auto& l : st().levels) n.push_back(l.name);
    return n;
}

bool QualitySettings::setLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) return false;
    for (auto& l : levels) {
        l.renderScale = std::clamp(l.renderScale, 0.25f, 2.f);
        // Rounds down to a count the renderer knows: 16 gives 8, 6 gives 4, 3 gives 2, and 1 or
        // less gives 0.
        l.msaaSamples = l.msaaSamples >= 8 ? 8 : l.msaaSamples >= 4 ? 4 : l.msaaSamples >= 2 ? 2 : 0;
        l.particleBudget = std::max(0, l.particleBudget);
        l.pixelLightCount = std::clamp(l.pixelLightCount, 0, 8);
    }
    st().levels = std::move(levels);
    // Clamped against the new list, so it must follow the move: index 5 with three new levels
    // becomes 2.
    st().index = std::clamp(st().index, 0, static_cast<int>(st().levels.size()) - 1);
    return true;
}

void QualitySettings::reset() { st() = State{}; }

}  // namespace kz

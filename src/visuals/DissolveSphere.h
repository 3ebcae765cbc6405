#pragma once
// A timed dissolve: from its first frame the object's own copy of its material gets
// "_DissolveAmount" = 0.2 × the game seconds since then, so it has dissolved after 5 s (the
// value keeps growing past 1). Game time: a paused game holds the dissolve.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace kz {

class Material;

class DissolveSphere : public Component {
private:
    Material* mat = nullptr;  // the renderer's own copy, made before the first frame
    float deltatime = 0;      // seconds since the first frame

public:
    static constexpr float kDissolvePerSecond = 0.2f;

    void beforeFirstFrame() override;
    void eachFrame() override;

    float dissolveSeconds() const { return deltatime; }

    static void reflect(TypeBuilder<DissolveSphere>& t);
};

}  // namespace kz

#pragma once
// A thing breaking apart: the children of this object (the pieces of the broken thing, meshes
// placed where they sit in it) wait hidden until the cue — the explosion's particle effect
// `cue` beginning to play, or Break() — then show and fly out from this object's centre, each
// at a random speed in `speed` along the line from the centre through where it sits, tumbling
// up to `spin` degrees a second, and shrink away over `lifetime` seconds. In game time: when
// the game stands still, so do the pieces.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"

#include <vector>

namespace kz {

class Shatter : public Component {
public:
    Ref<ParticleSystem> cue;
    MinMax speed{40, 120};
    float spin = 90;
    float lifetime = 6;

    bool broken() const { return broken_; }
    void Break();

    void onCreate() override;
    void eachFrame() override;

    static void reflect(TypeBuilder<Shatter>& t);

private:
    struct Piece {
        Ref<GameObject> object;
        Vec3 velocity{0, 0, 0}, axis{0, 1, 0}, scale{1, 1, 1};
        float rate = 0;
    };
    std::vector<Piece> pieces_;
    bool broken_ = false;
    float age_ = 0;
};

}  // namespace kz

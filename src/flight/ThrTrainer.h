#pragma once
// The first-run throttle hint: a pointing picture glides along the throttle slider every 3 s
// until the player moves the throttle for the first time. Then "hasLearned" = 1 is stored and
// the hint object (the one carrying this component) is removed; a stored 1 keeps the hint
// from starting in later runs.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace kz {

class Slider;

class ThrTrainer : public Component {
public:
    Ref<GameObject> pos2;    // end point of the glide
    Ref<GameObject> pos1;    // starting point of the glide
    Ref<GameObject> sprite;  // the hint picture, inactive until the hint starts
    Ref<Slider> slider;      // watched for the first use

private:
    bool move = false;

public:
    float speed = 0;      // rate of the glide
    float startTime = 0;  // seconds before the first showing

    void beforeFirstFrame() override;
    void eachFrame() override;
    void startMoving();
    void resetPos();

    static void reflect(TypeBuilder<ThrTrainer>& t);
};

}  // namespace kz

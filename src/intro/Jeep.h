#pragma once
// The jeep of the launch site: when it drives into the object named "Stopper" its wheels stop
// turning. How the jeep itself moves (a path that ends at the stopper) is scene data.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

#include <vector>

namespace kz {

class RotateAroundAxis;

class Jeep : public Component {
public:
    std::vector<Ref<RotateAroundAxis>> rots;  // the wheels

    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<Jeep>& t);
};

}  // namespace kz

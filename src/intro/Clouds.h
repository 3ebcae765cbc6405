#pragma once
// A cloud layer's material: before the first frame it turns on depth writing ("_ZWrite" = 1), so
// the soft clouds hide what lies behind them in the right order.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/render/Material.h"

namespace kz {

class Clouds : public Component {
public:
    MaterialRef mat;

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<Clouds>& t);
};

}  // namespace kz

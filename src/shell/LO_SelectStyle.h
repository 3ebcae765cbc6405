#pragma once
// Picks the loading-screen template the next load copies (the mission selector's style per
// mission, "Stock_Style" until something else is picked).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class LO_SelectStyle : public Component {
public:
    void SetStyle(std::string templateName);

    static void reflect(TypeBuilder<LO_SelectStyle>& t);
};

}  // namespace kz

#pragma once
// Fills the plain text label (Text) on its own object with the text of `key`,
// once, before its first frame.
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class LocalizationUIText : public Component {
public:
    std::string key;  // scene-configured

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<LocalizationUIText>& t) { t.field("key", &LocalizationUIText::key); }
};

}  // namespace kz

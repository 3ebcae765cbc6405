#pragma once
// Fills the rich text label (RichText) on its own object with the text of `key`,
// once, before its first frame.
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

class LocalizationUITextPro : public Component {
public:
    std::string key;  // scene-configured

    void beforeFirstFrame() override;

    static void reflect(TypeBuilder<LocalizationUITextPro>& t) { t.field("key", &LocalizationUITextPro::key); }
};

}  // namespace kz

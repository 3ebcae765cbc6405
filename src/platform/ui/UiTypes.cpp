#include "platform/ui/UiTypes.h"

#include "platform/ui/Text.h"

namespace kz {

void registerUiTypes() {
    registry().add<Text>("Text");
    registry().add<RichText>("RichText");
}

}  // namespace kz

#pragma once
// Text for the immediate-mode overlay: components that draw in their overlay callback can put a
// label in a screen rectangle (pixels, top-left origin, y downward, like OverlayPainter's),
// with the same font, markup and alignment as the UI's labels. Headless it does nothing.
#include "platform/core/Math.h"
#include "platform/ui/Text.h"

#include <string_view>

namespace kz {

void drawOverlayLabel(const Vec4& rect, std::string_view text, float pixelSize, const Color& color,
                      TextAlignment alignment = TextAlignment::UpperLeft, bool markup = false);

}  // namespace kz

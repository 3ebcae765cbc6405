#pragma once
// An image element: a texture (or a plain colour) filling its rectangle, optionally filled
// only in part — horizontally, vertically or radially — by a fill amount (gauges, cooldowns),
// or sliced in nine: the corners keep their size, the edges stretch along and the middle both
// ways, so one small picture makes panels and buttons of any size.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/render/NamedEnum.h"
#include "platform/render/Texture.h"

namespace kz {

enum class ImageType { Simple, Filled, Sliced };
enum class FillMethod { Horizontal, Vertical, Radial360 };

inline std::span<const EnumName<ImageType>> enumNames(ImageType) {
    static constexpr EnumName<ImageType> n[] = {
        {ImageType::Simple, "Simple"}, {ImageType::Filled, "Filled"}, {ImageType::Sliced, "Sliced"}};
    return n;
}
inline std::span<const EnumName<FillMethod>> enumNames(FillMethod) {
    static constexpr EnumName<FillMethod> n[] = {
        {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"}, {FillMethod::Radial360, "Radial360"}};
    return n;
}

class Image : public Component {
public:
    TextureRef sprite;
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
    // 2 top, 3 left (where the filled part starts).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Sliced: the widths of the picture's fixed edges in texture pixels (left, bottom, right,
    // top), drawn at borderScale canvas units per pixel; where the rectangle is smaller than
    // two edges they shrink together.
    Vec4 border{0, 0, 0, 0};
    float borderScale = 1;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float v);

    // Set by widgets (a toggle's check mark, a button's tint); multiplies the colour.
    Color tint{1, 1, 1, 1};

    static void reflect(TypeBuilder<Image>& t);

private:
    float fillAmount_ = 1;
};

}  // namespace kz

KZ_NAMED_ENUM_FIELD(kz::ImageType);
KZ_NAMED_ENUM_FIELD(kz::FillMethod);

/*
 * Guards the fill amount and lists the fields that reflection exposes; tint is left out, being set
 * by widgets at run time.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace kz {

void Image::setFillAmount(float v) {
    // A NaN would pass through clamp unchanged, so non-finite values are dropped and the previous
    // amount stays.
    if (std::isfinite(v)) fillAmount_ = std::clamp(v, 0.f, 1.f);
}

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect)
        .field("border", &Image::border)
        .field("borderScale", &Image::borderScale)
        .field("fillAmount", &Image::fillAmount_);
}

KZ_REGISTER_COMPONENT(Image);

}  // namespace kz

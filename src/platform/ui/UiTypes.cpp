/*
 * Enters the UI component classes in the type registry, one call per class, each under a string
 * equal to its class name.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/AbilityButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiStyle.h"

namespace kz {

// The template argument picks the class and the string is written separately, so renaming a class,
// say Text, leaves its registered name "Text" until the string is changed too.
void registerUiTypes() {
    registry().add<RectTransform>("RectTransform");
    registry().add<Canvas>("Canvas");
    registry().add<CanvasGroup>("CanvasGroup");
    registry().add<Text>("Text");
    registry().add<RichText>("RichText");
    registry().add<Image>("Image");
    registry().add<Button>("Button");
    // EventTrigger, like CanvasGroup, RichText, ToggleGroup and HudElement, has no include named
    // after it above; its declaration arrives through another header.
    registry().add<EventTrigger>("EventTrigger");
    registry().add<ToggleGroup>("ToggleGroup");
    registry().add<Toggle>("Toggle");
    registry().add<Slider>("Slider");
    registry().add<Dropdown>("Dropdown");
    registry().add<ScreenWindow>("ScreenWindow");
    registry().add<HudElement>("HudElement");
    registry().add<UiStyle>("UiStyle");
    registry().add<AbilityButton>("AbilityButton");
}

}  // namespace kz

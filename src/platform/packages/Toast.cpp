#include "platform/packages/Toast.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/ToastMessage.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kz {

namespace {

// Above every canvas the game makes (its windows use small sorting orders).
constexpr int kToastSortingOrder = 32000;
constexpr float kFadeIn = 0.15f, kFadeOut = 0.3f;

struct ToastLook {
    const char* objectName;
    Color background;
    Color border;        // a = 0: no border
    Color textColor;
    int fontSize;
    float height;        // of one line's panel, canvas units
    float padding;       // left and right of the text
    bool bold;
    bool icon;           // a padlock before the text
};

// Style 1: a dark, quiet pill with white text. Style 2: a warning — a deep red pill with an
// amber rim, warm text and a padlock (it tells the player something is locked or refused).
const ToastLook& lookOf(int style) {
    static const ToastLook one{"Message(Clone)", {0.06f, 0.07f, 0.10f, 0.88f}, {0, 0, 0, 0},
                               {1, 1, 1, 1}, 44, 108, 56, false, false};
    static const ToastLook two{"Message2(Clone)", {0.52f, 0.07f, 0.10f, 0.95f}, {1.0f, 0.76f, 0.28f, 1},
                               {1.0f, 0.93f, 0.80f, 1}, 46, 116, 60, false, true};
    return style == 2 ? two : one;
}

// Half discs (left and right caps of a pill), white with smooth edges; tinted by the images.
TextureRef capTexture(bool left) {
    static TextureRef caps[2];
    TextureRef& t = caps[left ? 0 : 1];
    if (t) return t;
    constexpr int H = 128, W = 64;
    std::vector<std::uint8_t> px(static_cast<size_t>(W * H * 4));
    const float r = H * 0.5f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Centre of the disc on the inner edge of the cap.
            const float cx = left ? static_cast<float>(W) : 0.f;
            const float dx = (static_cast<float>(x) + 0.5f) - cx, dy = (static_cast<float>(y) + 0.5f) - r;
            const float a = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.f, 1.f);
            const size_t i = static_cast<size_t>((y * W + x) * 4);
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    std::string error;
    t = Texture::fromPixels(W, H, std::move(px), left ? "ToastCapLeft" : "ToastCapRight", error);
    if (t) t->wrap = TextureWrap::Clamp;
    return t;
}

// The width of one line of text in canvas units, measured as the label will lay it out on the
// current screen (glyph advances at the drawn pixel size), or from an average advance when no
// font can be read.
float textWidth(std::string_view text, int size, bool bold, float scale) {
    const std::u32string s = decodeUtf8(text);
    if (Font* f = Font::get(bold); f && scale > 0) {
        const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
        float w = 0;
        for (char32_t c : s) w += f->glyph(c, px).advance;
        return w / scale;
    }
    return static_cast<float>(s.size()) * static_cast<float>(size) * 0.56f;
}

GameObject& uiChild(GameObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                    Vec2 position = {0, 0}) {
    GameObject& go = world().create(name, &parent.transform());
    auto* rt = go.addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    go.transform().setLocalPosition({position.x, position.y, 0});
    return go;
}

Image& plainImage(GameObject& go, const Color& c, TextureRef sprite = nullptr) {
    auto* img = go.addComponent<Image>();
    img->color = c;
    img->sprite = std::move(sprite);
    img->raycastTarget = false;  // a toast never takes a tap meant for what lies below
    return *img;
}

// A pill filling `panel`: two half-disc caps and a rectangle between them.
void pill(GameObject& panel, const char* name, const Color& c, float height, float grow) {
    GameObject& root = uiChild(panel, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {2 * grow, 2 * grow});
    const float cap = (height + 2 * grow) * 0.5f;
    plainImage(uiChild(root, "Left", {0, 0}, {0, 1}, {0, 0.5f}, {cap, 0}), c, capTexture(true));
    plainImage(uiChild(root, "Middle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-2 * cap, 0}), c);
    plainImage(uiChild(root, "Right", {1, 0}, {1, 1}, {1, 0.5f}, {cap, 0}), c, capTexture(false));
}

}  // namespace

// ---------------------------------------------------------------- ToastMessage

float ToastMessage::remaining() const {
    return std::max(0.f, static_cast<float>(shownAt + seconds - Time::unscaledTime()));
}

void ToastMessage::dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    // Inactive at once, so a look-up by name in the same frame no longer finds it.
    gameObject().setActive(false);
    world().destroy(gameObject());
}

void ToastMessage::eachFrame() {
    const double age = Time::unscaledTime() - shownAt;
    if (age + 1e-6 >= seconds) {
        dismiss();
        return;
    }
    if (group_) {
        const float in = std::clamp(static_cast<float>(age) / kFadeIn, 0.f, 1.f);
        const float out = std::clamp(static_cast<float>(seconds - age) / kFadeOut, 0.f, 1.f);
        group_->alpha = std::min(in, out);
    }
}

void ToastMessage::reflect(TypeBuilder<ToastMessage>& t) {
    t.state("shownAt", &ToastMessage::shownAt)
        .state("seconds", &ToastMessage::seconds)
        .state("style", &ToastMessage::style)
        .state("text", &ToastMessage::text);
}

// ---------------------------------------------------------------- Toast

void Toast::show(std::string_view text, float seconds, ToastPosition position, int style) {
    if (!Engine::exists()) {
        log::warning("Toast \"{}\" not shown: no engine is running", text);
        return;
    }
    if (style != 1 && style != 2) {
        log::warning("Toast style {} is unknown; style 1 is used", style);
        style = 1;
    }
    // A new toast replaces the ones on screen.
    for (ToastMessage* old : world().findObjectsOfType<ToastMessage>()) old->dismiss();

    const ToastLook& look = lookOf(style);
    GameObject& root = world().create(look.objectName);
    auto* canvas = root.addComponent<Canvas>();
    canvas->referenceResolution = {1920, 1080};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = kToastSortingOrder;
    auto* group = root.addComponent<CanvasGroup>();
    group->alpha = 0;  // fades in
    group->interactable = false;
    group->blocksRaycasts = false;

    // Panel size from the text: one line up to a width limit, more lines past it.
    const float iconSize = look.icon ? look.fontSize * 1.15f : 0.f;
    const float iconGap = look.icon ? look.fontSize * 0.45f : 0.f;
    const float maxText = 1500.f;
    const float w = textWidth(text, look.fontSize, look.bold, canvas->scaleFactor()) + look.fontSize * 0.3f;
    const int lines = std::max(1, static_cast<int>(std::ceil(w / maxText)));
    const float bodyW = std::min(w, maxText) + iconSize + iconGap;
    const float lineH = look.fontSize * 1.25f;
    const float h = look.height + (lines - 1) * lineH;
    const Vec2 size{bodyW + 2 * look.padding, h};

    const bool bottom = position == ToastPosition::Bottom;
    GameObject& panel = uiChild(root, "Panel", {0.5f, bottom ? 0.f : 0.5f}, {0.5f, bottom ? 0.f : 0.5f},
                                {0.5f, bottom ? 0.f : 0.5f}, size, {0, bottom ? 150.f : 0.f});
    // A soft shadow under the pill, then the rim (style 2), then the pill.
    pill(panel, "Shadow", {0, 0, 0, 0.28f}, h, 8);
    if (look.border.a > 0) pill(panel, "Border", look.border, h, 4);
    pill(panel, "Background", look.background, h, 0);

    GameObject& label = uiChild(panel, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f},
                                {-2 * look.padding - iconSize - iconGap, 0}, {(iconSize + iconGap) * 0.5f, 0});
    auto* t = label.addComponent<Text>();
    t->text = std::string(text);
    t->fontSize = look.fontSize;
    t->color = look.textColor;
    t->alignment = TextAlignment::MiddleCenter;
    if (look.icon) {
        std::string error;
        if (TextureRef lock = textureAsset("textures/hud_padlock.png", error)) {
            GameObject& icon = uiChild(panel, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {iconSize, iconSize},
                                       {look.padding, 0});
            plainImage(icon, look.textColor, lock).preserveAspect = true;
        }
    }

    auto* msg = root.addComponent<ToastMessage>();
    msg->shownAt = Time::unscaledTime();
    msg->seconds = seconds;
    msg->style = style;
    msg->text = std::string(text);
    msg->group_ = group;
}

}  // namespace kz

namespace kz {

void ShowToast::Show() {
    Toast::show(text, seconds, bottom ? ToastPosition::Bottom : ToastPosition::Center, style);
}

void ShowToast::beforeFirstFrame() {
    if (!showOnStart) return;
    if (delay <= 0) Show();
    else due_ = Time::unscaledTime() + delay;
}

void ShowToast::eachFrame() {
    if (due_ >= 0 && Time::unscaledTime() + 1e-6 >= due_) {
        due_ = -1;
        Show();
    }
}

void ShowToast::reflect(TypeBuilder<ShowToast>& t) {
    t.field("text", &ShowToast::text)
        .field("seconds", &ShowToast::seconds)
        .field("bottom", &ShowToast::bottom)
        .field("style", &ShowToast::style)
        .field("showOnStart", &ShowToast::showOnStart)
        .field("delay", &ShowToast::delay)
        .op("Show", &ShowToast::Show);
}

KZ_REGISTER_COMPONENT(ToastMessage);
KZ_REGISTER_COMPONENT(ShowToast);

}  // namespace kz

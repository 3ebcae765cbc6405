// Every scene's UI laid out headless at three screen shapes — 16:9 desktop (1280 x 720), a 19.5:9
// phone (2340 x 1080) and a 4:3 tablet (2048 x 1536) — in English and Turkish: no label's text
// may leave its box or the screen, and no two labels on screen at once may write over each
// other. A failure names the scene, language, screen, label and its text.
//
// Each scene is looked at twice: soon after it loads, and after its opening (a mission's
// briefing) when it is still the same scene. Labels of windows are laid out as if the window
// were up; labels not shown yet are laid out with the text their localization key gives them;
// the score is laid out at a five-digit value. The hangar's information panel is filled by the
// item shown, so in a scene with a hangar every item is shown in turn and looked at.
#include "hangar/MarketItem.h"
#include "hangar/MarketTechnologies.h"
#include "localization/LocalizationManager.h"
#include "localization/LocalizationUIText.h"
#include "localization/LocalizationUITextPro.h"
#include "missions/TextTyper.h"
#include "platform/app/SystemLanguage.h"
#include "platform/data/ContentDir.h"
#include "platform/ui/AbilityButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScreenWindow.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiStyle.h"
#include "platform/ui/UiSystem.h"
#include "shell/ScoreManager.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

using namespace kz;
using kz::test::Game;

namespace {

struct ScreenShape {
    int w, h;
};
constexpr ScreenShape kShapes[] = {{1280, 720}, {2340, 1080}, {2048, 1536}};

std::vector<std::string> sceneFiles() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(KOZMIK_CONTENT_DIR) / "scenes"))
        if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The text a label shows or will show once its localization fills it in.
std::string shownText(const TextLabel& label) {
    if (!label.text.empty()) return label.text;
    const GameObject& go = label.gameObject();
    if (auto* l = go.getComponent<LocalizationUIText>()) return LocalizationManager::instance.GetText(l->key);
    if (auto* l = go.getComponent<LocalizationUITextPro>()) return LocalizationManager::instance.GetText(l->key);
    if (auto* t = go.getComponent<TextTyper>()) return LocalizationManager::instance.GetText(t->text_code);
    return {};
}

bool underWindow(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<ScreenWindow>()) return true;
    return false;
}

struct Placed {
    std::string path, text;
    UiRect box;  // the glyphs' bounds, screen pixels
    bool onScreenNow = false;
    const GameObject* window = nullptr;
};

// Screen bounds of the label's glyphs, or none when it has no visible glyph.
std::optional<UiRect> glyphBounds(const TextLabel& label, const std::string& text, const UiRect& rect, float scale) {
    const auto* rich = dynamic_cast<const RichText*>(&label);
    std::vector<GlyphQuad> quads;
    layoutText(parseRichText(text, rich && rich->richText, label.color, static_cast<float>(label.fontSize)), rect, scale,
               label.alignment, quads);
    if (quads.empty()) return std::nullopt;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const GlyphQuad& q : quads) {
        x0 = std::min(x0, q.rect.x), y0 = std::min(y0, q.rect.y);
        x1 = std::max(x1, q.rect.x + q.rect.w), y1 = std::max(y1, q.rect.y + q.rect.h);
    }
    return UiRect{x0, y0, x1 - x0, y1 - y0};
}

std::string describe(const UiRect& r) { return fmt::format("({:.0f}, {:.0f}) {:.0f} x {:.0f}", r.x, r.y, r.w, r.h); }

bool overlap(const UiRect& a, const UiRect& b, float margin) {
    return a.x + margin < b.x + b.w && b.x + margin < a.x + a.w && a.y + margin < b.y + b.h && b.y + margin < a.y + a.h;
}

// Lays out every label of the world at the screen shape; the faults it finds, one line each.
void checkLabels(World& world, const std::string& where, std::vector<std::string>& faults) {
    constexpr float kSlack = 1.5f;  // glyph rounding
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    std::vector<Placed> placed;
    // Windows are laid out where they are shown (their parking places are off screen on purpose).
    std::vector<std::pair<Transform*, Vec3>> parked;
    world.forEachObjectOfType<ScreenWindow>(
        [&](ScreenWindow* w) {
            parked.emplace_back(&w->transform(), w->transform().localPosition());
            w->transform().setLocalPosition({0, 0, 0});
            return false;
        },
        true);
    const UiSystem* ui = UiSystem::current();
    auto measure = [&](TextLabel* label) {
            const GameObject& go = label->gameObject();
            const std::string text = shownText(*label);
            if (text.empty() || label->color.a <= 0.01f) return false;
            const std::optional<UiRect> rect = screenRectOf(go);
            Canvas* canvas = canvasOf(go);
            if (!rect || !canvas) return false;
            const std::optional<UiRect> box = glyphBounds(*label, text, *rect, canvas->scaleFactor());
            if (!box) return false;
            const std::string name = fmt::format("{} \"{}\"", go.path(), text);
            if (box->x < rect->x - kSlack || box->y < rect->y - kSlack || box->x + box->w > rect->x + rect->w + kSlack ||
                box->y + box->h > rect->y + rect->h + kSlack)
                faults.push_back(fmt::format("{}: {} overflows its box: text {} in box {}", where, name, describe(*box),
                                             describe(*rect)));
            if (box->x < -kSlack || box->y < -kSlack || box->x + box->w > sw + kSlack || box->y + box->h > sh + kSlack)
                faults.push_back(fmt::format("{}: {} leaves the screen: text {} on a {:.0f} x {:.0f} screen", where, name,
                                             describe(*box), sw, sh));
            Placed p{go.path(), text, *box, go.activeInHierarchy() && (!ui || ui->shows(go)), nullptr};
            for (const Transform* t = &go.transform(); t; t = t->parent())
                if (t->gameObject().getComponent<ScreenWindow>()) p.window = &t->gameObject();
            placed.push_back(std::move(p));
            return false;
    };
    world.forEachObjectOfType<Text>(measure, true);
    world.forEachObjectOfType<RichText>(measure, true);
    for (auto& [t, at] : parked) t->setLocalPosition(at);
    // Text over text: labels shown at the same time (those on screen now, or those of one window).
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed &a = placed[i], &b = placed[j];
            const bool together = (a.onScreenNow && b.onScreenNow && !a.window && !b.window) ||
                                  (a.window && a.window == b.window && a.onScreenNow == b.onScreenNow);
            if (together && overlap(a.box, b.box, 2))
                faults.push_back(fmt::format("{}: {} \"{}\" and {} \"{}\" write over each other", where, a.path, a.text,
                                             b.path, b.text));
        }
}

struct FitCase {
    std::string scene, lang;
};

class LayoutFits : public ::testing::TestWithParam<FitCase> {
protected:
    ~LayoutFits() override {
        app::setSystemLanguageOverride("");
        Screen::setSize(1280, 720);
    }
};

}  // namespace

TEST_P(LayoutFits, EveryLabelStaysInItsBoxAndOnScreen) {
    const FitCase& c = GetParam();
    app::setSystemLanguageOverride(c.lang);
    Screen::setSize(1280, 720);
    Game game;
    ASSERT_TRUE(game.load(c.scene));
    std::vector<std::string> faults;
    auto look = [&](const char* moment) {
        ScoreManager::score = 88888;
        game.frames(1);
        for (const ScreenShape& s : kShapes) {
            Screen::setSize(s.w, s.h);
            game.frames(1);  // the UI sees the new size
            checkLabels(game.engine.world(), fmt::format("{} [{} {}x{}, {}]", c.scene, c.lang, s.w, s.h, moment), faults);
        }
        Screen::setSize(1280, 720);
    };
    game.frames(30);
    look("at the start");
    for (int f = 0; f < 12 * 60 && game.scene() == c.scene; ++f) game.frames(1);
    if (game.scene() == c.scene) look("after the opening");
    if (game.scene() == c.scene) {
        std::vector<std::pair<std::string, std::function<void()>>> items;
        game.engine.world().forEachObjectOfType<MarketItem>(
            [&](MarketItem* m) { return items.emplace_back(m->gameObject().path(), [m] { m->createObj(); }), false; }, true);
        game.engine.world().forEachObjectOfType<MarketTechnologies>(
            [&](MarketTechnologies* m) { return items.emplace_back(m->gameObject().path(), [m] { m->createObj(); }), false; },
            true);
        for (auto& [path, show] : items) {
            show();
            look(fmt::format("showing {}", path).c_str());
        }
    }
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LayoutFits,
    ::testing::ValuesIn([] {
        std::vector<FitCase> out;
        for (const std::string& s : sceneFiles())
            for (const char* lang : {"en", "tr"}) out.push_back({s, lang});
        return out;
    }()),
    [](const auto& info) { return info.param.scene + "_" + info.param.lang; });

// One style: every button and window of every scene names a role of the style sheet (and the
// roles it names exist and fit the element); windows use the window look.
TEST(OneStyle, EveryButtonAndWindowTakesItsLookFromTheStyleSheet) {
    std::vector<std::string> faults;
    for (const std::string& scene : sceneFiles()) {
        Game game;
        ASSERT_TRUE(game.load(scene)) << scene;
        World& world = game.engine.world();
        auto roleOf = [](const GameObject& go) -> const UiStyle* { return go.getComponent<UiStyle>(); };
        auto need = [&](const GameObject& go, const char* what, const char* rolePrefix) {
            const UiStyle* style = roleOf(go);
            if (!style) return faults.push_back(scene + ": " + what + " \"" + go.path() + "\" has no UiStyle");
            if (!style->role.starts_with(rolePrefix))
                faults.push_back(scene + ": " + what + " \"" + go.path() + "\" has the role \"" + style->role +
                                 "\", not a " + rolePrefix + " role");
        };
        world.forEachObjectOfType<Button>([&](Button* b) { return need(b->gameObject(), "button", "button"), false; }, true);
        world.forEachObjectOfType<AbilityButton>(
            [&](AbilityButton* b) { return need(b->gameObject(), "ability button", "button.ability"), false; }, true);
        world.forEachObjectOfType<ScreenWindow>(
            [&](ScreenWindow* w) { return need(w->gameObject(), "window", "window"), false; }, true);
        world.forEachObjectOfType<UiStyle>(
            [&](UiStyle* s) {
                std::string error;
                if (!applyUiStyle(s->gameObject(), s->role, error)) faults.push_back(scene + ": " + error);
                return false;
            },
            true);
    }
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " elements outside the style:" << all;
}

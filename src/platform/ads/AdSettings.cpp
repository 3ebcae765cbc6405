/*
 * Reads the advertising settings from JSON, checking the type and range of values as it goes, and
 * caches them for the run. adSettings() fills the cache on first use, with the file's settings or,
 * after a failed read, the built-in ones; resetAdSettings() empties it. While descending, the
 * loader builds a JSON pointer to the current value, which its error messages turn into a line
 * number.
 */
#include "platform/ads/AdSettings.h"

#include "platform/app/SystemLanguage.h"
#include "platform/core/Log.h"
#include "platform/data/ContentDir.h"
#include "platform/data/JsonText.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

namespace kz {

namespace {

std::optional<AdSettings>& current() {
    static std::optional<AdSettings> s;
    return s;
}

// Fields not set here keep the struct's defaults, so the interstitial runs 12 seconds and can be
// skipped after 5.
AdSettings defaults() {
    AdSettings s;
    AdPlacement interstitial;
    interstitial.id = "LevelStart";
    AdPlacement rewarded;
    rewarded.id = "rewardedVideo";
    rewarded.rewarded = true;
    rewarded.seconds = 15;
    s.placements = {interstitial, rewarded};
    return s;
}

}  // namespace

// The pointer leads into the placements vector, so it is valid only until that vector changes or
// its settings are destroyed.
const AdPlacement* AdSettings::placement(std::string_view id) const {
    for (const AdPlacement& p : placements)
        if (p.id == id) return &p;
    return nullptr;
}

// Starts with the key itself as the result, so a key found in neither language comes back
// unchanged. A language table that lacks the key does not end the search; English is still tried.
std::string AdSettings::text(std::string_view key, int seconds) const {
    std::string out(key);
    for (const std::string& lang : {app::systemLanguage(), std::string("en")}) {
        auto table = texts.find(lang);
        if (table == texts.end()) continue;
        if (auto it = table->second.find(key); it != table->second.end()) {
            out = it->second;
            break;
        }
    }
    // Only the first "{0}" is replaced: "Skip in {0}" with 5 gives "Skip in 5". The default of -1
    // leaves the marker in the text.
    if (const size_t at = out.find("{0}"); at != std::string::npos && seconds >= 0)
        out.replace(at, 3, std::to_string(seconds));
    return out;
}

// Collects everything in a local object and assigns it to out only at the end, so a failed load
// leaves out as it was. A successful one replaces it whole: defaults the caller put there are not
// merged in.
bool loadAdSettings(const std::filesystem::path& file, AdSettings& out, std::string& error) {
    JsonDocument doc;
    if (!readJsonFile(file, doc, error)) return false;
    auto fail = [&](const std::string& pointer, const std::string& what) {
        error = fmt::format("{}:{}: {}", file.string(), doc.lineOf(pointer), what);
        return false;
    };
    const Json& j = doc.value;
    if (!j.is_object()) return fail("", "the advertising settings are a JSON object");
    AdSettings s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string ptr = "/" + pointerEscape(k);
        if (k == "gameId") {
            if (!it->is_string()) return fail(ptr, "\"gameId\" must be a string");
            s.gameId = it->get<std::string>();
        } else if (k == "testMode") {
            if (!it->is_boolean()) return fail(ptr, "\"testMode\" must be true or false");
            s.testMode = it->get<bool>();
        } else if (k == "loadSeconds") {
            // The negated comparison also refuses NaN, for which every ordered comparison is
            // false.
            if (!it->is_number() || !(it->get<float>() >= 0) || it->get<float>() > 60)
                return fail(ptr, "\"loadSeconds\" must be seconds between 0 and 60");
            s.loadSeconds = it->get<float>();
        } else if (k == "placements") {
            if (!it->is_array()) return fail(ptr, "\"placements\" must be a list");
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& p = (*it)[i];
                const std::string pp = ptr + "/" + std::to_string(i);
                if (!p.is_object() || !p.contains("id") || !p["id"].is_string())
                    return fail(pp, "a placement is an object with an \"id\"");
                AdPlacement a;
                a.id = p["id"].get<std::string>();
                for (auto f = p.begin(); f != p.end(); ++f) {
                    const std::string& fk = f.key();
                    const std::string fp = pp + "/" + pointerEscape(fk);
                    // These two helpers store the value of the current key or set the error
                    // through fail(); their result lands in ok, which is checked once after the
                    // chain.
                    auto seconds = [&](float& v) {
                        if (!f->is_number() || !std::isfinite(f->get<float>()) || f->get<float>() < 0 || f->get<float>() > 600)
                            return fail(fp, "\"" + fk + "\" must be seconds between 0 and 600");
                        v = f->get<float>();
                        return true;
                    };
                    auto text = [&](std::string& v) {
                        if (!f->is_string()) return fail(fp, "\"" + fk + "\" must be a string");
                        v = f->get<std::string>();
                        return true;
                    };
                    bool ok = true;
                    // Already checked and stored before the loop; skipped here so that it does not
                    // count as an unknown key.
                    if (fk == "id") continue;
                    if (fk == "rewarded") {
                        if (!f->is_boolean()) return fail(fp, "\"rewarded\" must be true or false");
                        a.rewarded = f->get<bool>();
                    } else if (fk == "seconds") ok = seconds(a.seconds);
                    else if (fk == "skipAfter") ok = seconds(a.skipAfter);
                    else if (fk == "art") ok = text(a.art);
                    else if (fk == "headline") ok = text(a.headline);
                    else if (fk == "tagline") ok = text(a.tagline);
                    else return fail(fp, "unknown key \"" + fk + "\"");
                    if (!ok) return false;
                }
                // The shared range check lets 0 through because skipAfter may be 0, which makes an
                // ad skippable from the start. A video's length may not, so it is checked again
                // here; a placement without the key keeps 12 and passes.
                if (a.seconds <= 0) return fail(pp, "a placement's video needs \"seconds\" above 0");
                // Looks among the placements read so far, so the second of two equal ids is the
                // one reported.
                if (s.placement(a.id)) return fail(pp, "placement \"" + a.id + "\" is listed twice");
                s.placements.push_back(std::move(a));
            }
        } else if (k == "texts") {
            if (!it->is_object()) return fail(ptr, "\"texts\" must map languages to texts");
            for (auto lang = it->begin(); lang != it->end(); ++lang) {
                if (!lang->is_object()) return fail(ptr + "/" + pointerEscape(lang.key()), "a language's texts are an object");
                for (auto t = lang->begin(); t != lang->end(); ++t) {
                    if (!t->is_string())
                        return fail(ptr + "/" + pointerEscape(lang.key()) + "/" + pointerEscape(t.key()), "a text must be a string");
                    s.texts[lang.key()][t.key()] = t->get<std::string>();
                }
            }
        } else {
            return fail(ptr, "unknown key \"" + k + "\"");
        }
    }
    out = std::move(s);
    return true;
}

// The built-in settings are cached too, so a broken file is read and logged once, not on each
// call, and a corrected file is picked up only after resetAdSettings().
const AdSettings& adSettings() {
    if (!current()) {
        AdSettings s = defaults();
        std::string error;
        if (!loadAdSettings(contentDir() / "ads.json", s, error)) {
            log::error("Advertising settings: {}; test mode with the built-in placements", error);
            s = defaults();
        }
        current() = std::move(s);
    }
    return *current();
}

// Destroys the cached object: references from adSettings() and placement pointers taken from it
// must not be used afterwards.
void resetAdSettings() { current().reset(); }

}  // namespace kz

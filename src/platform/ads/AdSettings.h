#pragma once
// The advertising settings, content/ads.json: the game's identifier at the service, test mode
// (on unless the file turns it off), and what the local provider plays for each placement.
//
//   {"gameId": "kozmik-local", "testMode": true, "loadSeconds": 1.5,
//    "placements": [{"id": "LevelStart", "rewarded": false, "seconds": 12, "skipAfter": 5,
//                    "art": "textures/ad_kozmik_interstitial.png", "headline": "ad_headline_1",
//                    "tagline": "ad_tagline_1"}, ...],
//    "texts": {"en": {"skip": "Skip", ...}, "tr": {...}}}
//
// Texts are chosen by the device language (English when it has none of its own); "{0}" in a
// text is replaced by a number of seconds.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kz {

struct AdPlacement {
    std::string id;
    bool rewarded = false;  // a rewarded video cannot be skipped
    float seconds = 12;     // how long the video plays
    float skipAfter = 5;    // when an interstitial's skip control appears
    std::string art;        // the picture shown (content path)
    std::string headline, tagline;  // text keys
};

struct AdSettings {
    std::string gameId;
    bool testMode = true;
    float loadSeconds = 1.5f;  // a placement is ready this long (unscaled) after start-up or a show
    std::vector<AdPlacement> placements;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> texts;  // language -> key -> text

    const AdPlacement* placement(std::string_view id) const;
    // The text of a key in the device language (else English, else the key itself).
    std::string text(std::string_view key, int seconds = -1) const;
};

// False with a message (file:line: what) when the file does not read or holds wrong values.
bool loadAdSettings(const std::filesystem::path& file, AdSettings& out, std::string& error);
// content/ads.json, read on first use; a missing or broken file logs an error and leaves the
// defaults (test mode, the two placements of the game, no identifier).
const AdSettings& adSettings();
// Forgets the settings read (tests that change the file, a new content folder).
void resetAdSettings();

}  // namespace kz

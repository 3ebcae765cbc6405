#include "platform/runner/RunOptions.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace kz {

namespace {

template <typename T>
bool number(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

bool keyValue(std::string_view text, std::string& key, std::string& value) {
    auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    key = std::string(text.substr(0, eq));
    value = std::string(text.substr(eq + 1));
    return true;
}

}  // namespace

const char* usageText() {
    return "usage: kozmik [--headless] [--scene NAME] [--seconds S | --frames N] [--dt SECONDS]\n"
           "              [--data-dir DIR] [--content DIR] [--lang en|tr] [--seed N]\n"
           "              [--set-int KEY=V]... [--set-float KEY=V]... [--dev-build]\n"
           "              [--input FILE] [--trace FILE] [--dump FILE]\n"
           "              [--pack-url URL] [--network wifi|cellular|none]\n"
           "              [--screenshot FILE --at SECONDS]\n";
}

bool parseRunOptions(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dev-build") {
            o.devBuild = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
            if (o.scene.empty()) return error = "--scene needs a scene name", false;
        } else if (a == "--seconds" || a == "--dt" || a == "--at") {
            if (!value(v)) return false;
            double d = 0;
            if (!number(v, d) || !std::isfinite(d) || d < 0 || (a == "--dt" && d <= 0))
                return error = fmt::format("{} wants a {}number of seconds, not \"{}\"", a,
                                           a == "--dt" ? "positive " : "", v),
                       false;
            if (a == "--seconds") o.seconds = d;
            else if (a == "--dt") o.dt = d;
            else o.screenshotAt = d;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n = 0;
            if (!number(v, n) || n < 0) return error = "--frames wants a whole number, not \"" + v + "\"", false;
            o.frames = n;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            std::uint64_t n = 0;
            if (!number(v, n)) return error = "--seed wants a whole number, not \"" + v + "\"", false;
            o.seed = n;
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--pack-url") {
            if (!value(o.packUrl)) return false;
            if (o.packUrl.empty()) return error = "--pack-url needs an address", false;
        } else if (a == "--network") {
            if (!value(o.network)) return false;
            if (o.network != "wifi" && o.network != "cellular" && o.network != "none")
                return error = "--network is wifi, cellular or none, not \"" + o.network + "\"", false;
        } else if (a == "--data-dir" || a == "--content" || a == "--input" || a == "--trace" || a == "--dump" ||
                   a == "--screenshot") {
            if (!value(v)) return false;
            if (v.empty()) return error = a + " needs a file or folder", false;
            if (a == "--data-dir") o.dataDir = v;
            else if (a == "--content") o.contentDir = v;
            else if (a == "--input") o.input = v;
            else if (a == "--trace") o.trace = v;
            else if (a == "--dump") o.dump = v;
            else o.screenshot = v;
        } else if (a == "--set-int" || a == "--set-float") {
            if (!value(v)) return false;
            std::string key, val;
            if (!keyValue(v, key, val)) return error = a + " wants KEY=VALUE, not \"" + v + "\"", false;
            if (a == "--set-int") {
                int n = 0;
                if (!number(val, n)) return error = a + " " + key + ": \"" + val + "\" is not a whole number", false;
                o.setInts.emplace_back(key, n);
            } else {
                float f = 0;
                if (!number(val, f) || !std::isfinite(f))
                    return error = a + " " + key + ": \"" + val + "\" is not a number", false;
                o.setFloats.emplace_back(key, f);
            }
        } else {
            error = "unknown flag \"" + a + "\"";
            return false;
        }
    }
    if (o.seconds && o.frames) return error = "give --seconds or --frames, not both", false;
    return true;
}

}  // namespace kz

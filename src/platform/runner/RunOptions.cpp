/*
 * Turns command-line arguments into RunOptions, one flag at a time, and names the files of
 * numbered screenshots. Each flag takes its value from the next argument and checks it on the
 * spot, while rules between two flags wait until all have been read. The first problem ends the
 * parse with a message. Text becomes a number through one strict helper, so trailing characters
 * are refused everywhere.
 */
#include "platform/runner/RunOptions.h"

#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace kz {

namespace {

// Succeeds only if the whole text is used: "12" passes, while "12s", " 12" and "+12" fail.
// from_chars also reads "inf" and "nan" into floating types, which is why callers test isfinite.
// On false, out may still have been written, as with "12s".
template <typename T>
bool number(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". An empty key is refused; an
// empty value passes here and is turned down later by number.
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
           "              [--size WIDTHxHEIGHT] [--screenshot FILE --at SECONDS[,SECONDS...]]\n"
           "              [--pilot none|human|perfect]\n"
           "  --at counts unscaled seconds, so frozen screens (pause, results) can be captured;\n"
           "  several times give numbered files (shot.png: shot-1.png, shot-2.png, ...).\n"
           "  --pilot plays the missions through the input layer: human (a person's reaction time,\n"
           "  hand speed and aim) or perfect; none leaves the controls alone.\n";
}

// args must not include the program name, since the first entry is already read as a flag. Options
// are written as they are read, so after a failure o holds those before it. A repeated flag
// replaces its earlier value, except --set-int and --set-float, which collect.
bool parseRunOptions(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop's own step then lands on the next flag. The next
        // argument is taken whatever it looks like, even if it starts with dashes.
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
            // The comma operator sets the message and then returns false; the checks below use the
            // same form.
            if (o.scene.empty()) return error = "--scene needs a scene name", false;
        } else if (a == "--seconds" || a == "--dt") {
            if (!value(v)) return false;
            double d = 0;
            // Zero is allowed for --seconds but not for --dt, since a step of zero would never
            // move time on.
            if (!number(v, d) || !std::isfinite(d) || d < 0 || (a == "--dt" && d <= 0))
                return error = fmt::format("{} wants a {}number of seconds, not \"{}\"", a,
                                           a == "--dt" ? "positive " : "", v),
                       false;
            if (a == "--seconds") {
                o.seconds = d;
            } else {
                o.dt = d;
                // Records that the step was asked for, which the value of dt alone cannot show
                // when it equals the default.
                o.dtGiven = true;
            }
        } else if (a == "--at") {
            if (!value(v)) return false;
            // A second --at starts afresh; otherwise its times would be compared with those of the
            // first.
            o.screenshotAt.clear();
            // Walks from comma to comma: "2,5.5" gives "2" from position 0, then "5.5" from
            // position 2, where no comma is left and the loop ends. A trailing comma leaves an
            // empty last part, which number refuses.
            for (size_t start = 0;;) {
                const size_t comma = v.find(',', start);
                const std::string_view part = std::string_view(v).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                double d = 0;
                if (!number(part, d) || !std::isfinite(d) || d < 0)
                    return error = fmt::format("--at wants seconds separated by commas, not \"{}\"", v), false;
                // Equal times are refused as well, so "2,2" fails.
                if (!o.screenshotAt.empty() && d <= o.screenshotAt.back())
                    return error = fmt::format("--at wants its times in ascending order, not \"{}\"", v), false;
                o.screenshotAt.push_back(d);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--size") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            int w = 0, h = 0;
            // The missing 'x' is tested first because the substr calls below rely on its position.
            // "640x480" splits at 3 into 640 and 480; in "640x480x2" the height part is "480x2",
            // which number refuses.
            if (x == std::string::npos || !number(std::string_view(v).substr(0, x), w) ||
                !number(std::string_view(v).substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192)
                return error = fmt::format("--size wants WIDTHxHEIGHT in pixels (16 to 8192), not \"{}\"", v), false;
            o.screenSize = std::pair{w, h};
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n = 0;
            if (!number(v, n) || n < 0) return error = "--frames wants a whole number, not \"" + v + "\"", false;
            o.frames = n;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            std::uint64_t n = 0;
            // Read as unsigned 64-bit, so a minus sign fails without a test of its own.
            if (!number(v, n)) return error = "--seed wants a whole number, not \"" + v + "\"", false;
            o.seed = n;
        } else if (a == "--lang") {
            if (!value(o.lang)) return false;
        } else if (a == "--pilot") {
            if (!value(o.pilot)) return false;
            if (o.pilot.empty()) return error = "--pilot needs a name", false;
        } else if (a == "--pack-url") {
            if (!value(o.packUrl)) return false;
            if (o.packUrl.empty()) return error = "--pack-url needs an address", false;
        } else if (a == "--network") {
            if (!value(o.network)) return false;
            // These are the words setUpPlatform compares with; anything else would pass through it
            // without effect.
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
                // Pairs are kept in command-line order, and a repeated key is stored again rather
                // than replaced.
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
    // Checked after the loop, so the order of the flags does not matter.
    if (o.seconds && o.frames) return error = "give --seconds or --frames, not both", false;
    if (!o.screenshotAt.empty() && !o.screenshot) return error = "--at needs --screenshot FILE", false;
    return true;
}

// index counts from 0 and the file names from 1: "out/shot.png" with index 1 of 3 becomes
// "out/shot-2.png". The folder and extension stay, and a single shot keeps its name unchanged.
std::filesystem::path screenshotFile(const std::filesystem::path& file, size_t index, size_t count) {
    if (count <= 1) return file;
    std::filesystem::path out = file;
    out.replace_filename(file.stem().string() + "-" + std::to_string(index + 1) + file.extension().string());
    return out;
}

}  // namespace kz

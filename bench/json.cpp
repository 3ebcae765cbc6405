// The data files' JSON reader on one object with many keys against an array of the same
// values: a reader that is linear in the number of keys keeps the ratio flat as the object
// grows (a reader that looked each key up in the keys before it would grow with the size).
#include "Harness.h"

#include "platform/data/JsonText.h"

#include <string>

namespace {

std::string objectText(int keys) {
    std::string t = "{";
    for (int i = 0; i < keys; ++i) t += (i ? ",\n\"key" : "\n\"key") + std::to_string(i) + "\": " + std::to_string(i);
    return t + "}";
}

// The same bytes but for the keys: each member an array item holding its key as a string.
std::string arrayText(int keys) {
    std::string t = "[";
    for (int i = 0; i < keys; ++i) t += (i ? ",\n\"key" : "\n\"key") + std::to_string(i) + "\", " + std::to_string(i);
    return t + "]";
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = kzbench::repetitions(argc, argv, 5);
    std::printf("%-24s %12s %12s %8s\n", "json_object_keys", "object ms", "array ms", "ratio");
    for (int keys : {1000, 10000, 80000}) {
        const std::string obj = objectText(keys), arr = arrayText(keys);
        auto parseObject = [&] {
            kz::JsonDocument doc;
            std::string error;
            if (!kz::parseJsonText(obj, doc, error) || doc.value.size() != static_cast<size_t>(keys))
                kzbench::fail("object did not parse: " + error);
            kzbench::keep(doc.value.size());
        };
        auto parseArray = [&] {
            kz::JsonDocument doc;
            std::string error;
            if (!kz::parseJsonText(arr, doc, error) || doc.value.size() != static_cast<size_t>(2 * keys))
                kzbench::fail("array did not parse: " + error);
            kzbench::keep(doc.value.size());
        };
        auto t = kzbench::interleaved(reps, parseObject, parseArray);
        const double ratio = t[0] / t[1];
        std::printf("%-24s %12.2f %12.2f %7.2fx\n", (std::to_string(keys) + " keys").c_str(), t[0] * 1e3, t[1] * 1e3,
                    ratio);
    }
    return 0;
}

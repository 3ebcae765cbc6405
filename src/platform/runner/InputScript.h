#pragma once
// A scripted player: timed events read from a JSON file and applied in the input poll of the
// frame whose game time (or frame number) they name.
//
//   {"events": [
//     {"at": 4.5, "do": "keyPress", "key": "Escape"},      // down this frame, up the next
//     {"at": 5, "do": "keyDown", "key": "W"}, {"frame": 400, "do": "keyUp", "key": "W"},
//     {"at": 6, "do": "axis", "axis": "Horizontal", "value": 0.5},  // null releases it
//     {"at": 7, "do": "pointerDown", "x": 640, "y": 360},  // also pointerMove, pointerUp
//     {"at": 7, "do": "touchDown", "finger": 1, "x": 240, "y": 160},  // touchMove, touchUp
//     {"at": 7.5, "do": "focusLost"},                      // the window went to the background;
//                                                          // focusGained brings it back
//     {"at": 8, "do": "click", "object": "Canvas/StartButton"},
//     {"at": 9, "do": "call", "object": "Loader", "component": "SceneLoader", "operation": "MainSc"},
//     {"at": 9, "do": "set", "object": "Ship", "component": "PlayerFlightControl",
//      "field": "speed", "value": 30}
//   ]}
//
// "at" is game time in seconds, "frame" a frame number; an event fires in the first frame
// that reaches it, events of the same frame in file order.
#include "platform/core/Json.h"
#include "platform/input/Input.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kz {

class GameObject;
class World;

class InputScript {
public:
    // Clicks go to the UI layer, which installs this; without one a click fails with an error.
    static std::function<bool(GameObject&, std::string& error)>& clickHandler();

    bool load(const std::filesystem::path& file, std::string& error);
    bool parse(std::string_view label, std::string_view text, std::string& error);

    // Applies the events that are due; false (with the message) when one cannot be applied,
    // e.g. a click on an object that does not exist at that time.
    bool apply(double gameTime, long long frame, World& world, std::string& error);
    bool finished() const { return next_ >= events_.size() && releases_.empty(); }

private:
    struct Event {
        double at = -1;
        long long frame = -1;
        std::string what;
        Json args;
        int line = 0;
    };
    bool run(const Event& e, World& world, std::string& error);
    bool applyDue(double gameTime, long long frame, World& world, std::string& error);

    std::string label_;
    std::vector<Event> events_;
    size_t next_ = 0;
    std::vector<int> releases_;  // keys pressed by keyPress, released in the next frame
    std::vector<Touch> fingers_;  // the script's fingers on the screen
    bool hadFingers_ = false;
};

// An object by its path ("Root/Child"), inactive ones included, or by name when the path has
// no '/'. Used by scripts and tests, not by game code (which has indexed look-ups).
GameObject* findByPath(World& world, std::string_view path);

}  // namespace kz

/*
 * Replays scripted events into Input, the app focus, the UI and the scene's objects. parse checks
 * the shape of each event and queues it; a later apply call, meant to come once a frame, first
 * settles what the previous frame left over, then hands the due events one by one to run, and last
 * passes the finger list to Input as a whole. Because parse has checked names and types, run reads
 * its arguments without testing them again. Whether an object, component or field exists is only
 * found out when the event fires.
 */
#include "platform/runner/InputScript.h"

#include "platform/core/AppFocus.h"
#include "platform/core/Messages.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/data/JsonText.h"
#include "platform/input/Input.h"

#include <fmt/format.h>

#include <algorithm>

namespace kz {

namespace {
// Absorbs rounding in a game time summed from frame steps: ten steps of 0.1 add up to
// 0.9999999999999999, and without the slack an event at 1 would fire one frame late.
constexpr double kSlack = 1e-7;

// Tests integers before numbers in general, since an integer passes both tests: 2 becomes an int,
// 2.0 a float. An array or object returns false and leaves out as it was.
bool argFromJson(const Json& j, Arg& out) {
    if (j.is_null()) out = std::monostate{};
    else if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = static_cast<int>(j.get<long long>());
    else if (j.is_number()) out = j.get<float>();
    else if (j.is_string()) out = j.get<std::string>();
    else return false;
    return true;
}
}  // namespace

// One handler shared by all scripts, handed out by reference so that the UI layer can assign to
// it. It is empty until then, which run tests before a click.
std::function<bool(GameObject&, std::string&)>& InputScript::clickHandler() {
    static std::function<bool(GameObject&, std::string&)> handler;
    return handler;
}

// A full path match anywhere in the world wins over a name match, because the names are only tried
// after every path has failed. Among several matches the first in the world's order is taken; with
// none the result is null.
GameObject* findByPath(World& world, std::string_view path) {
    for (GameObject* go : world.objects())
        if (go->alive() && !go->destroying() && go->path() == path) return go;
    if (path.find('/') == std::string_view::npos)
        for (GameObject* go : world.objects())
            if (go->alive() && !go->destroying() && go->name() == path) return go;
    return nullptr;
}

bool InputScript::load(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!readTextFile(file, text, error)) {
        error = "the input script: " + error;
        return false;
    }
    return parse(file.string(), text, error);
}

// Stops at the first bad event. Good events are appended to events_ in file order, and next_ is
// left alone.
bool InputScript::parse(std::string_view label, std::string_view text, std::string& error) {
    label_ = std::string(label);
    JsonDocument doc;
    std::string perr;
    if (!parseJsonText(text, doc, perr)) {
        error = label_ + ":" + perr;
        return false;
    }
    const Json& j = doc.value;
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) {
        error = label_ + ": an input script is {\"events\": [...]}";
        return false;
    }
    static const char* kinds[] = {"keyDown", "keyUp",     "keyPress", "axis",      "pointerDown", "pointerMove",
                                  "pointerUp", "touchDown", "touchMove", "touchUp", "focusLost",   "focusGained",
                                  "click",     "call",      "set"};
    const Json& list = j["events"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string ptr = "/events/" + std::to_string(i);
        // The line is looked up by JSON pointer, so the third event is "/events/2"; messages count
        // events from 0 in the same way.
        const int line = doc.lineOf(ptr);
        auto bad = [&](const std::string& what) {
            error = fmt::format("{}:{}: event {}: {}", label_, line, i, what);
            return false;
        };
        const Json& e = list[i];
        if (!e.is_object()) return bad("an event is a JSON object");
        Event ev;
        ev.line = line;
        // "at" wins when both are given. frame then keeps its -1, which is how applyDue tells the
        // two kinds of timing apart.
        if (e.contains("at")) {
            if (!e["at"].is_number() || e["at"].get<double>() < 0) return bad("\"at\" is a game time in seconds");
            ev.at = e["at"].get<double>();
        } else if (e.contains("frame")) {
            if (!e["frame"].is_number_integer() || e["frame"].get<long long>() < 0)
                return bad("\"frame\" is a frame number");
            ev.frame = e["frame"].get<long long>();
        } else {
            return bad("an event needs \"at\" (seconds) or \"frame\"");
        }
        if (!e.contains("do") || !e["do"].is_string()) return bad("an event needs \"do\"");
        ev.what = e["do"].get<std::string>();
        bool known = false;
        for (const char* k : kinds) known = known || ev.what == k;
        if (!known) return bad("unknown event \"" + ev.what + "\"");
        auto needString = [&](const char* key) {
            return e.contains(key) && e[key].is_string() && !e[key].get<std::string>().empty();
        };
        if (ev.what.starts_with("key")) {
            // run dereferences the result of keyFromName unchecked, so an unknown key name has to
            // be refused here.
            if (!needString("key") || !keyFromName(e["key"].get<std::string>()))
                return bad("\"key\" must name a key (Escape, W, Space, ...)");
        } else if (ev.what == "axis") {
            if (!needString("axis") || !e.contains("value") || !(e["value"].is_number() || e["value"].is_null()))
                return bad("an axis event needs \"axis\" and a number or null \"value\"");
        } else if (ev.what.starts_with("pointer") || ev.what.starts_with("touch")) {
            if (!e.contains("x") || !e.contains("y") || !e["x"].is_number() || !e["y"].is_number())
                return bad("a pointer or touch event needs \"x\" and \"y\" in pixels");
            // "finger" may be left out, in which case run uses finger 0.
            if (e.contains("finger") && (!e["finger"].is_number_integer() || e["finger"].get<int>() < 0))
                return bad("\"finger\" is a finger number (0, 1, ...)");
        } else if (ev.what == "click") {
            if (!needString("object")) return bad("a click needs the \"object\" path of a UI element");
        } else if (ev.what == "call") {
            if (!needString("object") || !needString("component") || !needString("operation"))
                return bad("a call needs \"object\", \"component\" and \"operation\"");
            // Converted only to see whether it can be; run converts it again when the call fires
            // and ignores the result.
            Arg a;
            if (e.contains("arg") && !argFromJson(e["arg"], a)) return bad("\"arg\" is a number, string or bool");
        } else if (ev.what == "set") {
            // The type of "value" stays unchecked, as it depends on the field, which is known only
            // once the component is found.
            if (!needString("object") || !needString("component") || !needString("field") || !e.contains("value"))
                return bad("a set needs \"object\", \"component\", \"field\" and \"value\"");
        }
        // A copy of the whole event, since doc ends with this function.
        ev.args = e;
        events_.push_back(std::move(ev));
    }
    return true;
}

// Releases come before the due events, so a key pressed by keyPress in frame 10 goes up in frame
// 11 and can be pressed again by an event of frame 11.
bool InputScript::apply(double gameTime, long long frame, World& world, std::string& error) {
    for (int k : releases_) Input::setKey(static_cast<Key>(k), false);
    releases_.clear();
    // Fingers stay on the screen between events: a new one rests from the next frame on, a
    // lifted one is gone.
    std::erase_if(fingers_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (Touch& t : fingers_) {
        // The movement is cleared here because touchMove adds to it; otherwise a resting finger
        // would keep reporting its last step.
        t.phase = Touch::Phase::Stationary;
        t.deltaPosition = Vec2(0);
    }
    const bool ok = applyDue(gameTime, frame, world, error);
    // The list is sent once more after the last finger has gone, so that Input drops it. With
    // touchUp in frame 10, frame 10 sends the finger as Ended, frame 11 sends an empty list, and
    // frame 12 sends nothing, which leaves Input's touches alone while the script has no fingers.
    if (!fingers_.empty() || hadFingers_) Input::setTouches(fingers_);
    hadFingers_ = !fingers_.empty();
    return ok;
}

bool InputScript::applyDue(double gameTime, long long frame, World& world, std::string& error) {
    // Events fire in file order: a later event waits for the ones before it.
    while (next_ < events_.size()) {
        const Event& e = events_[next_];
        // Only the event at next_ is tested: with "at" 9 listed before "at" 5, both fire at 9.
        const bool due = e.frame >= 0 ? frame >= e.frame : gameTime + kSlack >= e.at;
        if (!due) break;
        // Advanced before the event runs, so a failed event is not tried again by a later apply.
        ++next_;
        if (!run(e, world, error)) {
            error = fmt::format("{}:{}: {} at frame {}: {}", label_, e.line, e.what, frame, error);
            return false;
        }
    }
    return true;
}

bool InputScript::run(const Event& e, World& world, std::string& error) {
    const Json& a = e.args;
    if (e.what.starts_with("key")) {
        Key key = *keyFromName(a["key"].get<std::string>());
        if (e.what == "keyUp") {
            Input::setKey(key, false);
        } else {
            Input::setKey(key, true);
            // Only keyPress books a release; a keyDown holds until the script's own keyUp.
            if (e.what == "keyPress") releases_.push_back(static_cast<int>(key));
        }
        return true;
    }
    if (e.what == "axis") {
        const std::string axis = a["axis"].get<std::string>();
        if (a["value"].is_null()) Input::setAxisOverride(axis, std::nullopt);
        else Input::setAxisOverride(axis, a["value"].get<float>());
        return true;
    }
    if (e.what.starts_with("touch")) {
        const int id = a.contains("finger") ? a["finger"].get<int>() : 0;
        const Vec2 p{a["x"].get<float>(), a["y"].get<float>()};
        auto finger = std::find_if(fingers_.begin(), fingers_.end(), [id](const Touch& t) { return t.fingerId == id; });
        if (e.what == "touchDown") {
            // A second touchDown of the same finger starts a new touch, which keeps each finger
            // number in the list once.
            if (finger != fingers_.end()) fingers_.erase(finger);
            fingers_.push_back(Touch{id, p, Vec2(0), Touch::Phase::Began});
            return true;
        }
        if (finger == fingers_.end()) {
            error = fmt::format("finger {} is not on the screen", id);
            return false;
        }
        // Summed before position changes, so several moves in one frame add up: x from 100 to 110
        // to 130 gives a delta of 30.
        finger->deltaPosition += p - finger->position;
        finger->position = p;
        finger->phase = e.what == "touchUp" ? Touch::Phase::Ended : Touch::Phase::Moved;
        return true;
    }
    if (e.what == "focusLost" || e.what == "focusGained") {
        appfocus::setFocused(e.what == "focusGained");
        return true;
    }
    if (e.what.starts_with("pointer")) {
        Vec2 p{a["x"].get<float>(), a["y"].get<float>()};
        // Read before the position is overwritten, or the delta would be zero. From (600, 300) to
        // (640, 360) it is (40, 60).
        Vec2 old = Input::mousePosition();
        Input::setMousePosition(p);
        Input::addMouseDelta(p - old);
        if (e.what == "pointerDown") Input::setMouseButton(0, true);
        if (e.what == "pointerUp") Input::setMouseButton(0, false);
        return true;
    }
    const std::string path = a["object"].get<std::string>();
    // Looked up at the moment of firing, so a script can name objects that are created during the
    // run.
    GameObject* go = findByPath(world, path);
    if (!go) {
        error = "no object \"" + path + "\"";
        return false;
    }
    if (e.what == "click") {
        auto& handler = clickHandler();
        if (!handler) {
            error = "this build has no UI to click";
            return false;
        }
        return handler(*go, error);
    }
    const std::string typeName = a["component"].get<std::string>();
    Component* target = nullptr;
    // Takes the first living component whose type name is exactly this one; naming a base type
    // does not find a derived one.
    for (const auto& c : go->components())
        if (c->alive() && c->type().name == typeName) {
            target = c.get();
            break;
        }
    if (!target) {
        error = "object \"" + path + "\" has no component " + typeName;
        return false;
    }
    if (e.what == "call") {
        Arg arg;
        if (a.contains("arg")) argFromJson(a["arg"], arg);
        return callOperation(*target, a["operation"].get<std::string>(), arg, error);
    }
    const std::string fieldName = a["field"].get<std::string>();
    const FieldInfo* f = target->type().field(fieldName);
    if (!f) {
        error = typeName + " has no field \"" + fieldName + "\"";
        return false;
    }
    // Lets a field that refers to an object be set by path or name. The lambda holds world by
    // reference, which is enough because ctx lives only for this call.
    LoadContext ctx;
    ctx.resolveObject = [&world](std::string_view ref, std::string& err) -> GameObject* {
        GameObject* o = findByPath(world, ref);
        if (!o) err = "no object \"" + std::string(ref) + "\"";
        return o;
    };
    if (!f->set(*target, a["value"], ctx, error)) {
        error = typeName + "." + fieldName + ": " + error;
        return false;
    }
    return true;
}

}  // namespace kz

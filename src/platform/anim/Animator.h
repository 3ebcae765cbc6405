#pragma once
// An animation controller's parameters: bools, triggers, floats and integers by name. Game code
// and UI bindings set them; the animation states that react to them build on this.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <map>
#include <string>
#include <string_view>

namespace kz {

class Animator : public Component {
public:
    bool getBool(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    int getInteger(std::string_view name) const;
    void setInteger(std::string_view name, int value);

    // Parameter ids, as controllers hand them out; the id of a name never changes in a run.
    static int stringToHash(std::string_view name);
    bool getBool(int id) const;
    void setBool(int id, bool value);

    static void reflect(TypeBuilder<Animator>& t);

    // Initial bool values from scene data ({"open": false}); the dump shows the live ones.
    std::map<std::string, bool, std::less<>> bools;

private:
    std::map<std::string, bool, std::less<>> triggers_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
};

}  // namespace kz

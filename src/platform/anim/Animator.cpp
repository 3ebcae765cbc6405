#include "platform/anim/Animator.h"

#include <vector>

namespace kz {

namespace {
std::vector<std::string>& hashNames() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

bool Animator::getBool(std::string_view name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}
void Animator::setBool(std::string_view name, bool value) { bools[std::string(name)] = value; }
void Animator::setTrigger(std::string_view name) { triggers_[std::string(name)] = true; }
void Animator::resetTrigger(std::string_view name) { triggers_[std::string(name)] = false; }
bool Animator::isTriggerSet(std::string_view name) const {
    auto it = triggers_.find(name);
    return it != triggers_.end() && it->second;
}
float Animator::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}
void Animator::setFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
int Animator::getInteger(std::string_view name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}
void Animator::setInteger(std::string_view name, int value) { ints_[std::string(name)] = value; }

int Animator::stringToHash(std::string_view name) {
    auto& names = hashNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i) + 1;
    names.emplace_back(name);
    return static_cast<int>(names.size());
}
bool Animator::getBool(int id) const {
    const auto& names = hashNames();
    return id >= 1 && id <= static_cast<int>(names.size()) && getBool(names[id - 1]);
}
void Animator::setBool(int id, bool value) {
    const auto& names = hashNames();
    if (id >= 1 && id <= static_cast<int>(names.size())) setBool(names[id - 1], value);
}

void Animator::reflect(TypeBuilder<Animator>& t) { t.field("bools", &Animator::bools); }

}  // namespace kz

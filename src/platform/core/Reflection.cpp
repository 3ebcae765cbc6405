#include "platform/core/Reflection.h"

#include <cmath>
#include <limits>

namespace kz {

Registry& registry() {
    static Registry r;
    return r;
}

const TypeInfo* Registry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* Registry::find(std::type_index ti) const {
    for (auto& t : types_)
        if (t->cppType == ti) return t.get();
    return nullptr;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

std::string describe(const Arg& a) {
    struct V {
        std::string operator()(std::monostate) const { return "no argument"; }
        std::string operator()(bool b) const { return b ? "bool true" : "bool false"; }
        std::string operator()(int i) const { return "int " + std::to_string(i); }
        std::string operator()(float f) const { return "float " + std::to_string(f); }
        std::string operator()(const std::string& s) const { return "string \"" + s + "\""; }
        std::string operator()(GameObject* g) const { return g ? "object " + g->name() : "no object"; }
    };
    return std::visit(V{}, a);
}

namespace fieldio {
bool floats(const Json& j, float* out, size_t n, std::string& err, const char* want) {
    if (!j.is_array() || j.size() != n) return fail(err, want, j);
    // Check every item before writing any: a failed set leaves the value as it was.
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return fail(err, want, j[i]);
        if (!(std::fabs(j[i].get<double>()) <= std::numeric_limits<float>::max())) {
            err = "number " + j[i].dump() + " is out of range";
            return false;
        }
    }
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(j[i].get<double>());
    return true;
}
}  // namespace fieldio

bool FieldTraits<Color>::fromJson(Color& v, const Json& j, LoadContext&, std::string& e) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (!parseHexColor(s, v)) return e = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"", false;
        return true;
    }
    float c[4] = {1, 1, 1, 1};
    if (j.is_array() && j.size() == 3) {
        if (!fieldio::floats(j, c, 3, e, "a colour [r, g, b] or [r, g, b, a]")) return false;
    } else if (!fieldio::floats(j, c, 4, e, "a colour [r, g, b] or [r, g, b, a]")) {
        return false;
    }
    v = {c[0], c[1], c[2], c[3]};
    return true;
}

}  // namespace kz

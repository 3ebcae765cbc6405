/*
 * Gathers component types declared while static objects are made, turns them into registry entries
 * on first use, and reads and writes component fields through those entries. Declarations wait in
 * a plain list until a registry() call sorts them by name, drops repeats and runs each type's add
 * function. That function may come back into the registry to have a base type built first. From
 * then on lookups by name or C++ type lead to a TypeInfo, whose field tables do the JSON and copy
 * work at an address inside the component.
 */
#include "platform/core/Reflection.h"

#include "platform/core/FieldTraits.h"


namespace kz {

namespace {
// Filled while the program's static objects are made (KZ_REGISTER_COMPONENT), before main.
std::vector<Registry::Declared>& declared() {
    // A function-local static is made at its first use, so a declaration from any source file
    // finds the list ready whatever order the static objects are made in.
    static std::vector<Registry::Declared> d;
    return d;
}
// Set while addDeclared runs. The add functions call registry() themselves, and this makes such a
// nested call return the registry instead of starting a second batch.
bool adding = false;
}  // namespace

bool declareComponentType(const char* name, std::type_index type, TypeInfo& (*add)(const std::string&)) {
    declared().push_back({name, type, add});
    return true;
}

Registry& registry() {
    static Registry r;
    if (!declared().empty() && !adding) {
        // The list is emptied before any type is added, so the same batch is not taken up again by
        // a later call.
        auto d = std::move(declared());
        declared().clear();
        r.addDeclared(std::move(d));
    }
    return r;
}

void Registry::addDeclared(std::vector<Declared> list) {
    adding = true;
    // By name, so the order does not hang on how the program was linked.
    std::stable_sort(list.begin(), list.end(), [](const Declared& a, const Declared& b) { return a.name < b.name; });
    for (size_t i = 0; i < list.size(); ++i) {
        const Declared& d = list[i];
        // Sorting put equal names side by side. With two types under one name, the one declared
        // first is queued and the other is refused, as the sort is stable.
        if (i > 0 && list[i - 1].name == d.name) {
            if (list[i - 1].type == d.type) continue;  // a header seen by two files
            KZ_CHECK(false, "two component types are registered as \"" + d.name + "\": " +
                                readableTypeName(list[i - 1].type.name()) + " and " + readableTypeName(d.type.name()));
            continue;
        }
        // The next two checks compare with types that already have entries, from an earlier batch
        // or a direct add.
        if (const TypeInfo* same = find(d.name); same && same->cppType != d.type) {
            KZ_CHECK(false, "two component types are registered as \"" + d.name + "\": " +
                                readableTypeName(same->cppType.name()) + " and " + readableTypeName(d.type.name()));
            continue;
        }
        if (const TypeInfo* same = find(d.type); same && same->name != d.name) {
            KZ_CHECK(false, readableTypeName(d.type.name()) + " is registered twice, as \"" + same->name + "\" and \"" +
                                d.name + "\"");
            continue;
        }
        waiting_.push_back(d);
    }
    // Adding a type may add its base first (ensure), so take them one by one.
    while (!waiting_.empty()) {
        // Copied and taken off the list before the call, because add can reach ensure(), which
        // erases from waiting_ too. If A names B as its base, A is taken first, B is built inside
        // A's add, and the loop no longer meets B.
        Declared d = waiting_.front();
        waiting_.erase(waiting_.begin());
        // A repeat of an already registered name and type passes the checks above and is dropped
        // here.
        if (!find(d.type)) d.add(d.name);
    }
    adding = false;
}

// Does nothing for a type that is not waiting, so the caller still has to look the type up. It
// returns right after the add, since waiting_ may have changed and the iterator is no longer
// valid.
void Registry::ensure(std::type_index type) {
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
        if (it->type == type) {
            Declared d = *it;
            waiting_.erase(it);
            d.add(d.name);
            return;
        }
}

void* Registry::classValueAddress(std::string_view type, std::string_view name, std::type_index want) {
    const TypeInfo* t = find(type);
    if (!KZ_CHECK(t, "no component type \"" + std::string(type) + "\" has class-wide values")) return nullptr;
    for (auto& v : t->classValues)
        if (v.name == name) {
            // The type must match exactly, because classValue casts the returned address straight
            // to V*.
            if (!KZ_CHECK(v.cppType == want, t->name + "." + v.name + " is of type " + readableTypeName(v.cppType.name()) +
                                                 ", not " + readableTypeName(want.name())))
                return nullptr;
            return v.address;
        }
    KZ_CHECK(false, t->name + " has no class-wide value \"" + std::string(name) + "\"");
    return nullptr;
}

void Registry::resetClassValues() {
    for (auto& t : types_)
        for (auto& v : t->classValues) v.reset();
}

std::string unregisteredComponent(const std::type_info& type) {
    std::string name = readableTypeName(type.name());
    KZ_CHECK(false, "component type " + name + " is not registered: its source file needs KZ_REGISTER_COMPONENT(" +
                        name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1) + ")");
    // For the readable name kz::ui::Panel the message above suggests Panel, while the name
    // returned is ui::Panel.
    if (name.rfind("kz::", 0) == 0) name.erase(0, 4);
    return name;
}

// Each entry is allocated on its own, so the pointer stays good when types_ grows.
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

// The first match wins, so of two fields with one name the one added earlier is found.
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

Json FieldInfo::get(const Component& c) const { return type->get(*type, at(c)); }

bool FieldInfo::set(Component& c, const Json& j, LoadContext& ctx, std::string& error) const {
    void* value = at(c);
    if (within) {
        // Read into a copy and check it against the bounds first, so a refused number leaves
        // the field as it was.
        alignas(std::max_align_t) unsigned char read[sizeof(bounds)];
        // Bounded fields are plain numbers, so copying valueSize bytes is enough. The minimum sits
        // at the start of bounds and the maximum valueSize bytes on: for a float, at bytes 0 and
        // 4. A NaN fails both comparisons and is refused.
        std::memcpy(read, value, valueSize);
        if (!type->set(*type, read, j, ctx, error)) return false;
        if (!within(read, bounds)) {
            error = type->get(*type, read).dump() + " is outside " + type->get(*type, bounds).dump() + " .. " +
                    type->get(*type, bounds + valueSize).dump();
            return false;
        }
        std::memcpy(value, read, valueSize);
    } else if (!type->set(*type, value, j, ctx, error)) {
        return false;
    }
    // Reached only after a successful write, so a refused value does not run the hooks.
    for (auto* after : this->after)
        if (after) after(c);
    return true;
}

// Goes straight to the type's table: neither the bounds test nor the afterFieldWrites hooks run
// for a copy.
void FieldInfo::copy(Component& dst, const Component& src, CopyContext& ctx) const {
    type->copy(*type, at(dst), at(src), ctx);
}

Json ClassValueInfo::get() const { return type->get(*type, address); }

bool ClassValueInfo::set(const Json& j, std::string& error) const {
    // Neither resolver is set in this context, as no scene or template file is being loaded.
    LoadContext ctx;
    return type->set(*type, address, j, ctx, error);
}

// Yields false so that an operation's invoke can fill in the error and fail in one return
// statement.
bool opArgumentRefused(const OpInfo& op, const Arg& arg, std::string& error) {
    error = "operation \"" + op.name + "\" wants a " + op.argKind + " argument, got " + describe(arg);
    return false;
}

// std::visit needs an overload for each alternative of Arg, so a new alternative needs one here.
// Floats print with six decimals: 0.5 gives "float 0.500000".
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

}  // namespace kz

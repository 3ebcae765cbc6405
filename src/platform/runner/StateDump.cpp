/*
 * Gathers a run's state into one JSON value: run-wide values first, then settings, the objects
 * with their components, and class-wide values from the type registry. Everything is read from
 * memory through getters and registered accessors, so settings not yet saved to disk appear too.
 * The runner has to call it before it destroys the world, or the objects would be missing.
 */
#include "platform/runner/StateDump.h"

#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Reflection.h"
#include "platform/store/SettingsStore.h"

namespace kz {

namespace {
Json vec(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
}  // namespace

Json stateDump(Engine& engine, const SettingsStore* store) {
    Json d = Json::object();
    d["scene"] = engine.scenes().activeSceneName();
    d["timeScale"] = engine.time().timeScale;
    d["time"] = engine.time().time;
    d["unscaledTime"] = engine.time().unscaledTime;
    d["frame"] = engine.time().frameCount;

    Json settings = Json::object();
    // Without a store the "settings" object is still there, only empty.
    if (store)
        for (const StoreEntry& e : store->entries()) {
            Json v;
            if (e.type == StoreType::Int) v = e.i;
            else if (e.type == StoreType::Float) v = e.f;
            else v = e.s;
            // The type stands beside the value because the JSON text alone can lose it: a NaN
            // float is printed as null.
            settings[e.key] = Json{{"type", std::string(toString(e.type))}, {"value", v}};
        }
    d["settings"] = settings;

    Json objects = Json::array();
    for (GameObject* go : engine.world().objects()) {
        if (!go->alive()) continue;
        Transform& t = go->transform();
        Json o = Json::object();
        o["path"] = go->path();
        o["name"] = go->name();
        o["tag"] = go->tag();
        o["layer"] = std::string(Layers::name(go->layer()));
        o["active"] = go->activeSelf();
        o["activeInHierarchy"] = go->activeInHierarchy();
        o["scene"] = go->scene() ? go->scene()->name : "";
        o["localPosition"] = vec(t.localPosition());
        o["position"] = vec(t.position());
        o["localRotation"] = vec(t.localEulerAngles());
        o["rotation"] = vec(t.eulerAngles());
        o["localScale"] = vec(t.localScale());
        Json comps = Json::array();
        for (const auto& c : go->components()) {
            if (!c->alive()) continue;
            Json cj = Json::object();
            cj["type"] = c->type().name;
            cj["enabled"] = c->enabled();
            Json fields = Json::object();
            // Values come through each field's registered getter, so a member that is not
            // registered does not show up in the dump.
            for (const FieldInfo& f : c->type().fields) fields[f.name] = f.get(*c);
            cj["fields"] = fields;
            comps.push_back(cj);
        }
        o["components"] = comps;
        objects.push_back(o);
    }
    d["objects"] = objects;

    Json classes = Json::object();
    for (const auto& type : registry().types()) {
        // A type without class-wide values gets no entry, so a missing name here does not mean the
        // type is unregistered.
        if (type->classValues.empty()) continue;
        Json values = Json::object();
        for (const ClassValueInfo& v : type->classValues) values[v.name] = v.get();
        classes[type->name] = values;
    }
    d["classValues"] = classes;
    return d;
}

}  // namespace kz

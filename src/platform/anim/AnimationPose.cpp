/*
 * Connects clip curves to live objects and writes blended values to them. Binding merges the
 * curves of all clips by path and property into one list of targets and records each target's rest
 * value. A frame then clears the sampled marks, samples clips into one or two layers, and writes
 * the blend of the layers. Targets that could not be bound, or whose object is gone, are skipped
 * without stopping the others.
 */
#include "platform/anim/AnimationPose.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <cstring>
#include <map>

namespace kz {

KZ_FIELD_TYPE_FROM_TRAITS(AnimatorUpdateMode)

Json FieldTraits<AnimatorUpdateMode>::toJson(AnimatorUpdateMode v) {
    return v == AnimatorUpdateMode::Normal ? "Normal" : "UnscaledTime";
}

bool FieldTraits<AnimatorUpdateMode>::fromJson(AnimatorUpdateMode& v, const Json& j, LoadContext&, std::string& e) {
    // The comma expression assigns the mode and returns true. On failure v keeps its value and e
    // explains what was expected.
    if (j.is_string() && j.get<std::string>() == "Normal") return v = AnimatorUpdateMode::Normal, true;
    if (j.is_string() && j.get<std::string>() == "UnscaledTime") return v = AnimatorUpdateMode::UnscaledTime, true;
    e = "expected \"Normal\" or \"UnscaledTime\"";
    return false;
}

float animationDeltaTime(AnimatorUpdateMode mode) {
    const TimeState& t = Engine::current().time();
    return mode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
}

namespace {

// Whether curve values of one kind can drive a field of another (for component types the clip
// reader did not know, the curve's kind was read off its values).
bool compatible(AnimValue curve, AnimValue field) {
    if (curve == field) return true;
    // Covers kinds inferred from JSON alone. A colour given as three numbers works because the
    // unused fourth float of a key defaults to 1, which becomes the alpha.
    switch (field) {
        case AnimValue::Int: return curve == AnimValue::Float;
        case AnimValue::Float: return curve == AnimValue::Int;
        case AnimValue::Color: return curve == AnimValue::Vec3 || curve == AnimValue::Vec4;
        case AnimValue::Euler: return curve == AnimValue::Vec3;
        default: return false;
    }
}

// A JSON value already in the field's shape, so later writes replace numbers in place and need not
// build a new list each time.
Json shapedScratch(AnimValue v) {
    switch (v) {
        case AnimValue::Float: return 0.0f;
        case AnimValue::Int: return 0;
        case AnimValue::Bool: return false;
        default: {
            Json a = Json::array();
            for (int i = 0; i < widthOf(v); ++i) a.push_back(0.0f);
            return a;
        }
    }
}

bool steps(AnimValue v) { return v == AnimValue::Bool; }

}  // namespace

void AnimationPose::clear() {
    clips_.clear();
    curveBinding_.clear();
    bindings_.clear();
    for (int l = 0; l < 2; ++l) {
        layer_[l].clear();
        has_[l].clear();
    }
}

// The position of a clip in the list becomes its slot number for sampling. Rest values are taken
// from the objects as they are now, so binding again in mid-animation would record the animated
// state as rest.
void AnimationPose::bind(GameObject& root, const std::vector<ClipHandle>& clips, std::string_view owner) {
    clear();
    owner_ = std::string(owner);
    clips_ = clips;
    std::map<std::string, int> byKey;  // "path\nproperty" -> binding
    for (const ClipHandle& clip : clips_) {
        std::vector<int>& map = curveBinding_.emplace_back();
        for (const AnimationCurve& curve : clip->curves) {
            const std::string key = curve.path + "\n" + curve.property;
            auto found = byKey.find(key);
            if (found != byKey.end()) {
                const Binding& b = bindings_[found->second];
                // A later clip reuses the first clip's binding. If that one is unusable or the
                // value kinds differ, this curve maps to -1 and is passed over when sampling.
                map.push_back(b.usable && compatible(curve.value, b.value) ? found->second : -1);
                continue;
            }
            // A lambda, so the message prefix is formatted only when a warning is really issued.
            auto where = [&] { return fmt::format("{}: {}:{}: {}", owner_, clip->file, curve.line, curve.property); };
            Binding b;
            b.target = curve.target;
            b.value = curve.value;
            Transform* t = curve.path.empty() ? &root.transform() : root.transform().find(curve.path);
            if (!t) {
                log::warning("{}: no object \"{}\" below \"{}\"", where(), curve.path, root.name());
            } else if (curve.target != AnimProperty::Field) {
                b.object = Ref<GameObject>(&t->gameObject());
                b.usable = true;
                const Vec3 p = t->localPosition(), s = t->localScale(), e = t->localEulerAngles();
                // The orientation is kept beside the Euler angles, so a return to rest uses the
                // exact rotation instead of one rebuilt from degrees.
                b.restRotation = t->localRotation();
                switch (curve.target) {
                    case AnimProperty::LocalPosition: std::memcpy(b.rest, &p.x, sizeof(float) * 3); break;
                    case AnimProperty::LocalScale: std::memcpy(b.rest, &s.x, sizeof(float) * 3); break;
                    case AnimProperty::LocalRotation: std::memcpy(b.rest, &e.x, sizeof(float) * 3); break;
                    default: b.rest[0] = t->gameObject().activeSelf() ? 1.f : 0.f; break;
                }
            } else {
                GameObject& go = t->gameObject();
                Component* comp = nullptr;
                for (const auto& c : go.components())
                    if (c->alive() && c->type().name == curve.typeName) {
                        comp = c.get();
                        break;
                    }
                const FieldInfo* f = comp ? comp->type().field(curve.fieldName) : nullptr;
                AnimValue kind{};
                if (!comp) {
                    log::warning("{}: \"{}\" has no {} component", where(), go.name(), curve.typeName);
                } else if (!f || !f->configured || !animValueOfFieldKind(f->kind, kind)) {
                    log::warning("{}: {} has no field \"{}\" that can be animated", where(), curve.typeName,
                                 curve.fieldName);
                } else if (!compatible(curve.value, kind)) {
                    log::warning("{}: the keys do not fit the {} field {}.{}", where(), f->kind, curve.typeName,
                                 curve.fieldName);
                } else {
                    b.object = Ref<GameObject>(&go);
                    b.component = Ref<Component>(comp);
                    b.field = f;
                    // The field's kind replaces the curve's: number keys on an int field are
                    // blended as floats and rounded on writing.
                    b.value = kind;
                    b.scratch = shapedScratch(kind);
                    readAnimValue(f->get(*comp), kind, b.rest);
                    if (kind == AnimValue::Euler) b.restRotation = quatFromEuler({b.rest[0], b.rest[1], b.rest[2]});
                    b.usable = true;
                }
            }
            const int index = static_cast<int>(bindings_.size());
            // Failed bindings are registered too, so the same target in another clip gives no
            // second warning.
            byKey.emplace(key, index);
            map.push_back(b.usable ? index : -1);
            bindings_.push_back(std::move(b));
        }
    }
    // Done last, because the layers run parallel to the bindings and their number is known only
    // now.
    for (int l = 0; l < 2; ++l) {
        layer_[l].assign(bindings_.size(), Slot{});
        has_[l].assign(bindings_.size(), 0);
    }
}

void AnimationPose::beginPose() {
    // Only the marks are reset. Old sampled values stay in the layers but are ignored until a new
    // sample sets their mark.
    for (int l = 0; l < 2; ++l)
        if (!has_[l].empty()) std::memset(has_[l].data(), 0, has_[l].size());
}

// Sampling a second clip into the same layer overwrites the targets both share and adds the rest.
// A slot out of range does nothing.
void AnimationPose::sample(int layer, int slot, float clipTime) {
    if (slot < 0 || slot >= clipCount()) return;
    const AnimationClip& clip = *clips_[slot];
    const std::vector<int>& map = curveBinding_[slot];
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const int b = map[i];
        if (b < 0) continue;
        clip.curves[i].sample(clipTime, layer_[layer][b].v);
        has_[layer][b] = 1;
    }
}

// Weight 0 gives layer 0 and weight 1 gives layer 1. If only layer 0 has a value of 10, the rest
// is 2 and the weight is 0.25, the result is 8 with restForUnsampled and 10 without it.
void AnimationPose::write(float weight, bool restForUnsampled) {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Binding& b = bindings_[i];
        if (!b.usable) continue;
        const bool a = has_[0][i], c = has_[1][i];
        if (!a && !c && !restForUnsampled) continue;
        const float* from = a ? layer_[0][i].v : b.rest;
        const float* to = c ? layer_[1][i].v : b.rest;
        if (!c && !restForUnsampled) to = from;  // nothing to fade to: hold the playing value
        if (!a && !restForUnsampled) from = to;
        writeBinding(b, from, to, weight);
    }
}

void AnimationPose::writeBinding(Binding& b, const float* from, const float* to, float w) {
    GameObject* go = b.object.get();
    if (!go) return;  // the target was destroyed: nothing to move
    w = w < 0 ? 0 : (w > 1 ? 1 : w);
    const bool rotation = b.target == AnimProperty::LocalRotation || b.value == AnimValue::Euler;
    if (rotation) {
        // Euler curves turn component by component (so a key of 720 spins twice); a crossfade
        // blends the two orientations the short way.
        auto orientation = [&](const float* v) {
            // Comparing the pointer, not the numbers, shows whether this side is the rest pose.
            return v == b.rest ? b.restRotation : quatFromEuler({v[0], v[1], v[2]});
        };
        Quat q = w <= 0 ? orientation(from) : (w >= 1 ? orientation(to) : nlerp(orientation(from), orientation(to), w));
        if (b.target == AnimProperty::LocalRotation) {
            Transform& t = go->transform();
            // Setting only on a real change avoids needless transform updates while a pose is
            // held.
            if (t.localRotation() != q) t.setLocalRotation(q);
            return;
        }
        float v[4] = {0, 0, 0, 0};
        // At either end the raw degrees are copied, so a key of 720 reaches the field as 720. Only
        // a true blend goes through the quaternion, which cannot keep whole turns.
        if (w <= 0 || w >= 1) {
            const float* src = w <= 0 ? from : to;
            std::memcpy(v, src, sizeof(v));
        } else {
            const Vec3 e = eulerFromQuat(q);
            v[0] = e.x, v[1] = e.y, v[2] = e.z;
        }
        writeField(b, v);
        return;
    }
    float v[4];
    if (steps(b.value)) {
        // On/off values cannot blend, so they switch over at the halfway point of the fade.
        std::memcpy(v, w >= 0.5f ? to : from, sizeof(v));
    } else {
        for (int k = 0; k < 4; ++k) v[k] = from[k] + (to[k] - from[k]) * w;
    }
    switch (b.target) {
        case AnimProperty::LocalPosition: {
            const Vec3 p(v[0], v[1], v[2]);
            if (go->transform().localPosition() != p) go->transform().setLocalPosition(p);
            return;
        }
        case AnimProperty::LocalScale: {
            const Vec3 s(v[0], v[1], v[2]);
            if (go->transform().localScale() != s) go->transform().setLocalScale(s);
            return;
        }
        case AnimProperty::Active: go->setActive(v[0] >= 0.5f); return;
        default: writeField(b, v); return;
    }
}

// Hands the value to the field through its reflected setter, and remembers it for the comparison
// that skips unchanged values.
void AnimationPose::writeField(Binding& b, const float v[4]) {
    Component* c = b.component.get();
    if (!c) return;
    const int n = widthOf(b.value);
    // Only changes are written, so game code may set a field the pose holds still.
    if (b.written && std::memcmp(b.last, v, sizeof(float) * n) == 0) return;
    switch (b.value) {
        case AnimValue::Float: b.scratch = v[0]; break;
        // Rounds to the nearest integer with halves away from zero: 2.5 becomes 3 and -2.5 becomes
        // -3.
        case AnimValue::Int: b.scratch = static_cast<long long>(std::lround(v[0])); break;
        case AnimValue::Bool: b.scratch = v[0] >= 0.5f; break;
        default:
            for (int k = 0; k < n; ++k) b.scratch[static_cast<size_t>(k)] = v[k];
            break;
    }
    if (!b.field->set(*c, b.scratch, ctx_, error_)) {
        log::error("{}: cannot set {}.{}: {}", owner_, c->type().name, b.field->name, error_);
        // Retires the binding after one failure, so the error is logged once and not on every
        // frame.
        b.usable = false;
        return;
    }
    // Recorded only after a successful set, and only over the width compared above.
    std::memcpy(b.last, v, sizeof(float) * n);
    b.written = true;
}

}  // namespace kz

#pragma once
// The surface of a collision shape: friction, bounciness and how two surfaces combine them.
// A plain value (a field of Collider and of any component that compares materials); scene data
// writes it as an object, every key optional:
//   {"name": "Ice", "friction": 0.05, "bounciness": 0.2,
//    "frictionCombine": "Minimum", "bounceCombine": "Average"}
#include "platform/core/Reflection.h"

#include <string>

namespace kz {

// When two surfaces with different modes meet, the higher one in this order wins:
// Maximum > Multiply > Minimum > Average (as in the engine the game was written for).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
    std::string name;        // only for comparisons and the dump
    float friction = 0.6f;   // Coulomb friction coefficient, 0 = ice
    float bounciness = 0.f;  // 0 = no bounce, 1 = no loss of energy
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    bool operator==(const PhysicMaterial&) const = default;

    // The value for a contact between surfaces a and b.
    static float combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);
};

std::string_view toString(PhysicMaterialCombine c);

template <>
struct FieldTraits<PhysicMaterial> {
    static const char* kind() { return "physic material"; }
    static bool fromJson(PhysicMaterial& v, const Json& j, LoadContext&, std::string& e);
    static Json toJson(const PhysicMaterial& v);
    static void copy(PhysicMaterial& d, const PhysicMaterial& s, CopyContext&) { d = s; }
};
KZ_FIELD_TYPE(PhysicMaterial);

}  // namespace kz

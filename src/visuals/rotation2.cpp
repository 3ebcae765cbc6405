#include "visuals/rotation2.h"

#include "platform/core/GameObject.h"

namespace kz {

void rotation2::clickOn() {
    // Started again from scratch, so a second clickOn() does not double the speed.
    cancelInvoke("rotate");
    invokeRepeating("rotate", 0, 0.0167f);
}

void rotation2::rotate() {
    Transform& t = transform();
    t.setLocalEulerAngles(t.localEulerAngles() + Vec3(xRotation, yRotation, zRotation));
}

void rotation2::reflect(TypeBuilder<rotation2>& t) {
    t.field("xRotation", &rotation2::xRotation)
        .field("yRotation", &rotation2::yRotation)
        .field("zRotation", &rotation2::zRotation)
        .op("clickOn", &rotation2::clickOn)
        .op("clickOff", &rotation2::clickOff)
        .op("rotate", &rotation2::rotate);
}

KZ_REGISTER_COMPONENT(rotation2);

}  // namespace kz

#pragma once
// The real Mission 4 scene loaded headless from the content files, with what its tests share:
// the ship, the shields and their marks, the sounds started (with the voice lines' subtitles),
// and ways to fly the ship into a shield and to run to a moment of the mission.
#include "missions/Mission4Manager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "MissionScene.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace kz::test {

constexpr const char* kMission4Ship = "Ship1(Clone)";

class Mission4Scene : public MissionScene {
public:
    Mission4Scene() : MissionScene("Mission4") {}

    GameObject& ship() { return at(kMission4Ship); }
    Mission4Manager& manager() { return *at("Mission4Manager").getComponent<Mission4Manager>(); }
    Image& mark(const std::string& moon) { return *at("mark_" + moon).getComponent<Image>(); }
    bool ticked(const std::string& moon) {
        const Image& m = mark(moon);
        return m.sprite && m.sprite->assetPath() == "textures/hud_check.png";
    }

    // Holds the ship still at a point and lets a few frames (with their physics steps) see it there.
    void shipAt(const Vec3& p) {
        ship().transform().setPosition(p);
        if (auto* body = ship().getComponent<Rigidbody>()) body->setVelocity(Vec3(0));
        game.frames(3);
    }
    // Into a moon's shield, on the side facing the start (clear of the moon itself), and back out.
    void flyThrough(const std::string& moon) {
        GameObject* shield = game.find(moon + "Shield");
        const Vec3 centre = shield ? shield->transform().position() : at(moon).transform().position();
        const float radius = shield ? shield->transform().lossyScale().x : 100.f;
        shipAt(centre + Vec3(0, 0, -0.8f * radius));
        shipAt(start);
    }
    // The sounds whose clip path contains `part`, in the order they started.
    std::vector<Heard> played(const std::string& part) const {
        std::vector<Heard> out;
        for (const auto& h : heard)
            if (h.clip.find(part) != std::string::npos) out.push_back(h);
        return out;
    }

    Vec3 start{0, 500, -2100};  // above the start, out of the raiders' way
};

}  // namespace kz::test

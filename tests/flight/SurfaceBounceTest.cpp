// A ship that always flies nose first (as the flight controller makes it) meets a planet: with
// SurfaceBounce it glances off or bounces back and flies on; without it, it stays pressed to
// the surface — the fault players saw.
#include "flight/SurfaceBounce.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

using namespace kz;

namespace {

// The flight controller's rule in its plainest form: velocity along the nose, every step.
struct NoseFirst : Component {
    float speed = 40;
    void eachPhysicsStep() override {
        if (auto* body = getComponent<Rigidbody>()) body->setVelocity(transform().forward() * speed);
    }
    static void reflect(TypeBuilder<NoseFirst>&) {}
};
KZ_REGISTER_COMPONENT(NoseFirst);

struct Approach {
    const char* name;
    float angle;  // between the heading and the way straight down to the planet, degrees
};

class Planet {
public:
    // The planet (radius 100, no body) at the origin; the ship 30 m above its surface over +Y,
    // heading down at that angle.
    GameObject& ship(float angle, bool bounces) {
        World& w = game.engine.world();
        GameObject& planet = w.create("Planet");
        planet.addComponent<SphereCollider>()->setRadius(100);
        GameObject& s = w.create("Ship");
        s.transform().setPosition({0, 130, 0});
        s.transform().setRotation(quatFromEuler({90 - angle, 0, 0}));  // +Z turned down
        auto* body = s.addComponent<Rigidbody>();
        body->setUseGravity(false);
        body->setMass(0.08f);  // as the ship templates have it
        body->setAngularDrag(2.5f);
        s.addComponent<BoxCollider>()->setSize({6, 2, 8});
        s.addComponent<NoseFirst>();
        if (bounces) s.addComponent<SurfaceBounce>();
        return s;
    }
    float height(const GameObject& s) { return glm::length(s.transform().position()) - 100; }

    test::Game game;
};

class ShipMeetsPlanet : public ::testing::TestWithParam<Approach>, protected Planet {};

}  // namespace

TEST_P(ShipMeetsPlanet, WithSurfaceBounceItLeavesTheSurfaceAndFliesOn) {
    GameObject& s = ship(GetParam().angle, true);
    float lowest = 1e9f;
    for (int f = 0; f < 60 * 4; ++f) {
        game.frames(1);
        lowest = std::min(lowest, height(s));
    }
    EXPECT_GT(lowest, -1.f) << "never inside the planet";
    EXPECT_GT(height(s), 25) << "it has flown off, not stuck at the surface";
    EXPECT_GT(glm::dot(s.transform().forward(), glm::normalize(s.transform().position())), -0.05f)
        << "heading away from the planet or along it";
}

TEST(ShipMeetsPlanetWithoutBounce, ASteepApproachStaysPressedToTheSurface) {
    Planet p;
    GameObject& s = p.ship(20, false);
    p.game.frames(60 * 4);
    EXPECT_LT(p.height(s), 8) << "the fault this guards against";
}

INSTANTIATE_TEST_SUITE_P(Angles, ShipMeetsPlanet,
                         ::testing::Values(Approach{"head on", 0}, Approach{"at 30 degrees", 30},
                                           Approach{"at 60 degrees", 60}),
                         [](const auto& info) { return kz::test::caseName(info.param.name, info.index); });

// The launch site's trigger pieces: the jeep's wheels stop at the stopper and only there, and the
// fly-by sound plays when the jet passes and only then.
#include "IntroFixture.h"
#include "intro/Jeep.h"
#include "intro/RotateAroundAxis.h"
#include "platform/audio/AudioSource.h"

#include <string>

using namespace kz;

namespace {

// A jeep driving 20 units along +X at 5 units/s to the end of its road, where `obstacle` (an
// object of that name with a trigger) stands; its two wheels turn about X at 360°/s.
std::string jeepScene(const std::string& obstacle, float obstacleX) {
    return R"({"objects": [
      {"id": "road", "name": "Road", "components": [{"type": "BezierPath", "fields": {"points": [[0, 0, 0], [20, 0, 0]]}}]},
      {"name": "Jeep", "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "BoxCollider", "fields": {"size": [2, 1, 4]}},
        {"type": "PathFollower", "fields": {"pathCreator": "#road", "speed": 5, "endOfPathInstruction": "Stop"}},
        {"type": "Jeep", "fields": {"rots": ["#front", "#rear"]}}],
       "children": [
        {"id": "front", "name": "FrontWheel", "position": [0, 0, 1.2],
         "components": [{"type": "RotateAroundAxis", "fields": {"Axis": [1, 0, 0], "speed": 360}}]},
        {"id": "rear", "name": "RearWheel", "position": [0, 0, -1.2],
         "components": [{"type": "RotateAroundAxis", "fields": {"Axis": [1, 0, 0], "speed": 360}}]}]},
      {"name": ")" + obstacle + R"(", "position": [)" + std::to_string(obstacleX) + R"(, 0, 0],
       "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 6]}}]}]})";
}

// The angle a wheel has turned through about X since its start, in degrees 0..360.
float wheelAngle(GameObject& wheel) {
    const Vec3 up = wheel.transform().localRotation() * Vec3(0, 1, 0);
    float a = glm::degrees(std::atan2(up.z, up.y));
    return a < 0 ? a + 360 : a;
}

}  // namespace

TEST(JeepWheels, StopOnlyAtTheStopper) {
    struct Case {
        const char* name;
        std::string obstacle;
        float x;
        bool stops;
    };
    const Case cases[] = {{"stopper at the end of the road", "Stopper", 20, true},
                          {"stopper never reached", "Stopper", 40, false},
                          {"something else in the way", "Barrier", 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::IntroGame game;
        ASSERT_TRUE(game.loadText("Site", jeepScene(c.obstacle, c.x)));
        auto wheels = game.find("Jeep")->getComponent<Jeep>()->rots;
        ASSERT_EQ(wheels.size(), 2u);

        // Turning on the way: about 6° a frame.
        game.frames(10);
        GameObject& front = *game.find("Jeep/FrontWheel");
        EXPECT_NEAR(wheelAngle(front), 60, 1);

        game.seconds(5);
        const float a = wheelAngle(front);
        game.frames(10);
        for (const auto& w : wheels) EXPECT_EQ(w->enabled(), !c.stops);
        if (c.stops) EXPECT_NEAR(wheelAngle(front), a, 1e-3) << "the wheels hold still";
        else EXPECT_NEAR(std::fmod(wheelAngle(front) - a + 360, 360), 60, 1) << "the wheels keep turning";
    }
}

TEST(JetPass, PlaysTheFlyBySoundWhenTheJetTouchesIt) {
    for (const char* jetName : {"JetPass", "Airliner"}) {
        SCOPED_TRACE(jetName);
        test::IntroGame game;
        ASSERT_TRUE(game.loadText("Site", std::string(R"({"objects": [
          {"id": "sky", "name": "SkyLane", "components": [{"type": "BezierPath", "fields": {"points": [[-100, 30, 0], [100, 30, 0]]}}]},
          {"name": ")") + jetName + R"(", "position": [-100, 30, 0], "components": [
            {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
            {"type": "BoxCollider", "fields": {"size": [6, 2, 8]}},
            {"type": "PathFollower", "fields": {"pathCreator": "#sky", "speed": 100, "endOfPathInstruction": "Stop"}}]},
          {"name": "FlyBy", "position": [0, 30, 0], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 20, 40]}},
            {"type": "AudioSource", "fields": {"clip": "sounds/jet_flyby.wav", "playOnAwake": false}},
            {"type": "JespassSound"}]}]})"));
        auto* sound = game.find("FlyBy")->getComponent<AudioSource>();
        game.seconds(0.8);
        EXPECT_FALSE(sound->isPlaying()) << "silent before the jet arrives";
        game.seconds(0.5);
        EXPECT_EQ(sound->isPlaying(), std::string(jetName) == "JetPass");
    }
}

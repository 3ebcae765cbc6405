// The player loader spawns the ship chosen in the showroom ("CurrentShip", 1 when absent) from
// the game's own ship templates, at its own place; other numbers spawn no ship.
#include "FlightFixture.h"

using namespace kz;

namespace {

// Stages a one-object scene from text, moves it into the world and looks for what its loader
// spawned by the "Player" tag. The stored ship number has to be set before the scene is loaded,
// and no frame runs between loading and checking, so the ship must exist as soon as loadStart
// returns.
class PlayerLoaderTest : public test::FlightWorld {
protected:
    bool loadStart() {
        const char* text = R"({"scene": "LoaderTest", "objects": [
            {"name": "PlayerStart", "position": [1, 2, 3], "rotation": [0, 90, 0],
             "components": [{"type": "PlayerLoader", "fields": {"ship1": "@Ship1", "ship2": "@Ship2"}}]}]})";
        StagedScene staged;
        std::string error;
        if (!game.library.stageText("LoaderTest.json", text, world(), staged, error)) {
            // This records the failure without ending the test, so the caller has to check the
            // returned false.
            ADD_FAILURE() << error;
            return false;
        }
        world().adopt(std::move(staged.objects));
        return true;
    }
};

}  // namespace

TEST_F(PlayerLoaderTest, TheStoredShipNumberChoosesTheShip) {
    struct Case {
        int stored;  // -1: absent
        const char* ship;  // null: none
    };
    // The absent case must stay first: nothing removes the number once a later case has stored it.
    const Case cases[] = {{-1, "Ship1(Clone)"}, {1, "Ship1(Clone)"}, {2, "Ship2(Clone)"}, {3, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        // Clears the previous case's loader and ship at once; a leftover ship would be counted
        // among this case's players.
        for (GameObject* root : world().roots(&world().activeScene())) world().destroyNow(*root);
        if (c.stored >= 0) game.store.setInt("CurrentShip", c.stored);
        ASSERT_TRUE(loadStart());
        std::vector<GameObject*> players = world().findAllWithTag("Player");
        if (!c.ship) {
            EXPECT_TRUE(players.empty()) << "CurrentShip " << c.stored;
            continue;
        }
        ASSERT_EQ(players.size(), 1u) << "CurrentShip " << c.stored;
        GameObject& ship = *players[0];
        EXPECT_EQ(ship.name(), c.ship);
        EXPECT_LT(glm::length(ship.transform().position() - Vec3(1, 2, 3)), 1e-5f);
        // A yaw of 90° turns the forward direction from +z to +x.
        EXPECT_LT(glm::length(ship.transform().forward() - Vec3(1, 0, 0)), 1e-5f) << "the loader's rotation";
        EXPECT_TRUE(ship.getComponent<PlayerFlightControl>());
        EXPECT_TRUE(ship.getComponent<Rigidbody>());
    }
}

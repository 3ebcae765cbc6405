// The order and batching of a camera's draws: what shares one draw call, which goes first.
#include "platform/render/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kz;

namespace {

// Stand-ins for programs, materials and meshes: only their addresses count.
const int progLit = 0, progUnlit = 0, matA = 0, matB = 0, cube = 0, sphere = 0;

DrawItem mesh(const char* name, const void* material, const void* geometry, float distance, int queue = 2000) {
    DrawItem i;
    i.source = name;
    i.program = &progLit;
    i.material = material;
    i.geometry = geometry;
    i.distance = distance;
    i.queue = queue;
    i.blend = queue >= DrawList::kTransparentQueue ? 1 : 0;
    return i;
}

// The batches as names: "a b | c" is a batch of a and b, then one of c.
std::string describe(const DrawList& list) {
    std::string s;
    for (const DrawBatch& b : list.batches()) {
        if (!s.empty()) s += " | ";
        for (std::uint32_t k = 0; k < b.count; ++k) {
            if (k) s += " ";
            s += static_cast<const char*>(list.items()[b.first + k].source);
        }
    }
    return s;
}

std::string build(std::vector<DrawItem> items) {
    DrawList list;
    for (const DrawItem& i : items) list.add(i);
    list.build();
    return describe(list);
}

}  // namespace

TEST(DrawListTest, OpaqueItemsThatShareEverythingGoOutAsOneBatchFrontToBack) {
    // Same material and mesh: one batch, nearest first. Another material or mesh: its own
    // batch; batches go by their nearest member.
    EXPECT_EQ(build({mesh("far", &matA, &cube, 30), mesh("near", &matA, &cube, 5), mesh("mid", &matA, &cube, 10)}),
              "near mid far");
    EXPECT_EQ(build({mesh("a1", &matA, &cube, 20), mesh("b1", &matB, &cube, 8), mesh("a2", &matA, &cube, 3),
                     mesh("s1", &matA, &sphere, 50), mesh("b2", &matB, &cube, 40)}),
              "a2 a1 | b1 b2 | s1");
}

TEST(DrawListTest, WhatKeepsOpaqueItemsApart) {
    DrawItem base = mesh("x", &matA, &cube, 10);
    auto other = [&](const char* name, auto change) {
        DrawItem i = base;
        i.source = name;
        change(i);
        return i;
    };
    const std::vector<std::pair<const char*, DrawItem>> cases = {
        {"program", other("y", [](DrawItem& i) { i.program = &progUnlit; })},
        {"mirrored", other("y", [](DrawItem& i) { i.mirrored = true; })},
        {"lights", other("y", [](DrawItem& i) { i.lights = 7; })},
        {"queue", other("y", [](DrawItem& i) { i.queue = 2450; })},
        {"kind", other("y", [](DrawItem& i) { i.kind = DrawKind::Line; })},
    };
    for (const auto& [what, item] : cases) EXPECT_EQ(build({base, item}), "x | y") << what;
    EXPECT_EQ(build({base, other("y", [](DrawItem&) {})}), "x y");
}

TEST(DrawListTest, QueuesGoInOrderWhateverTheDistance) {
    EXPECT_EQ(build({mesh("glass", &matA, &cube, 1, 3000), mesh("late", &matA, &cube, 1, 2450),
                     mesh("wall", &matA, &cube, 99), mesh("sky", &matB, &cube, 500, 1000)}),
              "sky | wall | late | glass");
}

TEST(DrawListTest, TransparentItemsGoBackToFrontAndOnlyNeighboursMerge) {
    // b sits between the two a's: the order must hold, so nothing merges across it.
    EXPECT_EQ(build({mesh("a-near", &matA, &cube, 5, 3000), mesh("b", &matB, &cube, 10, 3000),
                     mesh("a-far", &matA, &cube, 20, 3000)}),
              "a-far | b | a-near");
    // Neighbours in back-to-front order that share everything go out together.
    EXPECT_EQ(build({mesh("a1", &matA, &cube, 5, 3000), mesh("a2", &matA, &cube, 6, 3000),
                     mesh("b", &matB, &cube, 1, 3000), mesh("o", &matA, &cube, 1)}),
              "o | a2 a1 | b");
    // Equal distances keep the order they were added in, except that what glows (additive) goes
    // over what blends: a fire over its own smoke.
    EXPECT_EQ(build({mesh("first", &matA, &cube, 7, 3000), mesh("second", &matB, &cube, 7, 3000)}), "first | second");
    DrawItem fire = mesh("fire", &matA, &cube, 7, 3000), smoke = mesh("smoke", &matB, &cube, 7, 3000);
    fire.blend = 2;
    EXPECT_EQ(build({fire, smoke}), "smoke | fire");
}

TEST(DrawListTest, ReusedListStartsOverEachFrame) {
    DrawList list;
    list.add(mesh("old", &matA, &cube, 1));
    list.build();
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.batches().empty());
    list.add(mesh("new", &matA, &cube, 1));
    list.build();
    EXPECT_EQ(describe(list), "new");
}

// Indexed look-ups (World::find by name, World::findWithTag) against a walk of the scene tree
// over the same 10,000 objects: 100 roots, each with 9 children of 10 grandchildren each.
#include "Harness.h"

#include "platform/core/Engine.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kRoots = 100, kChildren = 9, kGrandchildren = 10;
constexpr int kObjects = kRoots * (1 + kChildren * (1 + kGrandchildren));  // 10,000
constexpr int kTags = 100;      // each on exactly one object, spread over the tree
constexpr int kQueries = 1000;  // per repetition, for names and for tags

// Pre-order, first active match (the order World's indices keep: creation order, and the
// tree is built depth-first). An inactive object hides its whole subtree.
template <typename Match>
kz::GameObject* walk(kz::GameObject& go, const Match& match) {
    if (!go.activeInHierarchy()) return nullptr;
    if (match(go)) return &go;
    for (kz::Transform* c : go.transform().children())
        if (kz::GameObject* hit = walk(c->gameObject(), match)) return hit;
    return nullptr;
}

template <typename Match>
kz::GameObject* walkAll(const std::vector<kz::GameObject*>& roots, const Match& match) {
    for (kz::GameObject* r : roots)
        if (kz::GameObject* hit = walk(*r, match)) return hit;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = kzbench::repetitions(argc, argv, 11);
    kz::Engine engine;
    kz::World& world = engine.world();

    std::vector<std::string> names;
    names.reserve(kObjects);
    std::vector<kz::GameObject*> all;
    auto make = [&](kz::Transform* parent) -> kz::GameObject& {
        names.push_back("obj_" + std::to_string(names.size()));
        kz::GameObject& go = world.create(names.back(), parent);
        all.push_back(&go);
        return go;
    };
    for (int r = 0; r < kRoots; ++r) {
        kz::GameObject& root = make(nullptr);
        for (int c = 0; c < kChildren; ++c) {
            kz::GameObject& child = make(&root.transform());
            for (int g = 0; g < kGrandchildren; ++g) make(&child.transform());
        }
    }
    if (static_cast<int>(all.size()) != kObjects) kzbench::fail("tree has the wrong size");

    std::vector<std::string> tags;
    for (int t = 0; t < kTags; ++t) {
        tags.push_back("Tag_" + std::to_string(t));
        all[static_cast<size_t>(t) * (kObjects / kTags) + 37]->setTag(tags.back());
    }

    // Queries: uniformly spread names; every tag equally often; fixed seed.
    std::mt19937 rng(12345);
    std::vector<std::string_view> nameQueries, tagQueries;
    for (int q = 0; q < kQueries; ++q) {
        nameQueries.push_back(names[std::uniform_int_distribution<int>(0, kObjects - 1)(rng)]);
        tagQueries.push_back(tags[static_cast<size_t>(q % kTags)]);
    }
    std::shuffle(tagQueries.begin(), tagQueries.end(), rng);

    // The walk gets its root list for free (taken once, outside the timing).
    const std::vector<kz::GameObject*> roots = world.roots(&world.activeScene());

    auto byName = [&](std::string_view n) { return walkAll(roots, [n](kz::GameObject& g) { return g.name() == n; }); };
    auto byTag = [&](std::string_view t) { return walkAll(roots, [t](kz::GameObject& g) { return g.compareTag(t); }); };

    // Same answers both ways.
    for (auto n : nameQueries)
        if (world.find(n) != byName(n) || !world.find(n)) kzbench::fail("find and the walk disagree");
    for (auto t : tagQueries)
        if (world.findWithTag(t) != byTag(t) || !world.findWithTag(t)) kzbench::fail("findWithTag and the walk disagree");

    kz::GameObject* sink = nullptr;
    auto indexName = [&] {
        for (auto n : nameQueries) sink = world.find(n), kzbench::keep(sink);
    };
    auto walkName = [&] {
        for (auto n : nameQueries) sink = byName(n), kzbench::keep(sink);
    };
    auto indexTag = [&] {
        for (auto t : tagQueries) sink = world.findWithTag(t), kzbench::keep(sink);
    };
    auto walkTag = [&] {
        for (auto t : tagQueries) sink = byTag(t), kzbench::keep(sink);
    };
    auto med = kzbench::interleaved(reps, indexName, walkName, indexTag, walkTag);
    auto us = [](double s) { return s * 1e6 / kQueries; };

    auto line = [](const char* what, double index, double tree) {
        std::printf("%s: index %.3f us/lookup, tree walk %.3f us/lookup, ratio %.4fx (index %.0fx faster)\n", what,
                    index, tree, index / tree, tree / index);
    };
    line("find_by_name_10k", us(med[0]), us(med[1]));
    line("find_with_tag_10k", us(med[2]), us(med[3]));
    std::printf("  (%d objects, %d queries per rep, %d reps, median; the walk stops at the first hit)\n", kObjects,
                kQueries, reps);
    return 0;
}

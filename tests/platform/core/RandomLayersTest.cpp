// The seeded random source and the named layers.
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <set>
#include <vector>

namespace kz {
namespace {

// Sequences are compared whole: equal seeds must agree on all 100 draws, while another seed has to
// differ somewhere.
TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    std::vector<uint64_t> sa, sb, sc;
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.next());
        sb.push_back(b.next());
        sc.push_back(c.next());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Re-seeding restarts the sequence, whatever was drawn before.
    a.setSeed(42);
    EXPECT_EQ(a.next(), sa[0]);

    // Fixed numbers (xoshiro256** seeded through splitmix64, checked against an independent
    // implementation): the distributions are our own, so they are the same with every standard
    // library and on every machine.
    Random r(7);
    // These raw outputs pin both the generator and the way a seed is spread into its state.
    // Changing either one changes the sequence a stored seed gives.
    EXPECT_EQ(r.next(), 0xb358faf74ef9765aull);
    EXPECT_EQ(r.next(), 0x475c3d964f482cd2ull);
    EXPECT_EQ(r.next(), 0xd6f1d349952c7996ull);
    // Seeding again makes the integers start from the first output. The list below therefore also
    // pins how range turns raw outputs into integers.
    r.setSeed(7);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(r.range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{94, 74, 38, 64, 64, 21, 16, 96}));
    Random d;  // default seed 1
    Random one(1);
    EXPECT_EQ(d.next(), one.next());
}

TEST(Random, RangesStayInsideTheirBounds) {
    struct IntCase {
        int min, max;
    };
    Random r(2024);
    // The widest row spans 4294967295 values, more than an int can hold, so range has to work out
    // the width in a larger or unsigned type.
    for (const IntCase& c : std::vector<IntCase>{{0, 1}, {0, 2}, {-5, 5}, {10, 13}, {INT_MIN, INT_MAX}, {-3, -1}}) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);  // max is excluded for integers
            seen.insert(v);
        }
        // The subtraction is widened first because INT_MAX - INT_MIN overflows an int. Coverage is
        // checked only up to ten values, where 2000 draws practically cannot miss one.
        if (static_cast<long long>(c.max) - c.min <= 10) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)) << "every value comes up";
        }
    }
    // An empty or reversed integer range gives its minimum.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 3), 5);

    // Each starts at the opposite end, so the first draws replace them.
    float lo = 1, hi = 0;
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        // Floats may reach both ends, unlike integers, whose maximum is excluded.
        float v = r.value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    // The mean of 20000 uniform draws has a standard deviation near 0.002, so 0.01 is about five
    // of them. The fixed seed makes the outcome repeatable.
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
    for (int i = 0; i < 2000; ++i) {
        float v = r.range(-2.5f, 7.5f);
        ASSERT_GE(v, -2.5f);
        ASSERT_LE(v, 7.5f);
    }
    EXPECT_EQ(r.range(3.f, 3.f), 3.f);
    // Fair coin within a few percent.
    int heads = 0;
    // range(0, 2) gives 0 or 1, so the sum counts the ones. The standard deviation is 50, which
    // makes 250 five of them.
    for (int i = 0; i < 10000; ++i) heads += r.range(0, 2);
    EXPECT_NEAR(heads, 5000, 250);
}

// Seeding through one reference must show through the other. The shared source stays in the middle
// of this sequence afterwards, so a test that needs known draws from it must seed it first.
TEST(Random, SharedIsOneSource) {
    Random& s = Random::shared();
    EXPECT_EQ(&s, &Random::shared());
    s.setSeed(9);
    uint64_t first = s.next();
    Random::shared().setSeed(9);
    EXPECT_EQ(Random::shared().next(), first);
}

// The layer table is shared by the whole process. The fixture saves it before each test and puts
// it back afterwards, so a replaced table cannot leak into another test.
class LayersTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Layers::all(); }
    void TearDown() override {
        std::string err;
        ASSERT_TRUE(Layers::set(saved_, err)) << err;
    }
    std::vector<std::string> saved_;
};

// Lookup is case-sensitive, and the empty name finds nothing although unnamed slots exist.
TEST_F(LayersTest, NamesIndicesAndMasks) {
    struct Case {
        const char* name;
        std::optional<int> index;
    };
    for (const Case& c : std::vector<Case>{{"Default", 0},
                                           {"TransparentFX", 1},
                                           {"Ignore Raycast", 2},
                                           {"Water", 4},
                                           {"UI", 5},
                                           {"", std::nullopt},
                                           {"default", std::nullopt},
                                           {"Nope", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Layers::index(c.name), c.index);
        // The way back from index to name is checked only for names that were found; an empty
        // optional must not be dereferenced.
        if (c.index) {
            EXPECT_EQ(Layers::name(*c.index), c.name);
        }
    }
    // Slot 3 is valid but unnamed, while -1 and 32 lie outside 0 to 31. Callers get the same empty
    // name for both.
    EXPECT_EQ(Layers::name(3), "");
    EXPECT_EQ(Layers::name(-1), "");
    EXPECT_EQ(Layers::name(31), "");
    EXPECT_EQ(Layers::name(32), "");

    EXPECT_EQ(Layers::mask({}), 0u);
    // Each layer sets the bit of its index: 0 and 5 give 1 + 32 = 33.
    EXPECT_EQ(Layers::mask({"Default", "UI"}), (1u << 0) | (1u << 5));
    log::Capture cap;
    // An unknown name adds no bit and does not spoil the rest, so Water alone leaves 16.
    EXPECT_EQ(Layers::mask({"Water", "Ghost"}), 1u << 4);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "Unknown layer \"Ghost\" in a layer mask"));
}

// The list kept in names serves twice: as the new table and as what must still be there after each
// refused one.
TEST_F(LayersTest, ReplacingTheTable) {
    std::vector<std::string> names(32);
    names[0] = "Default";
    names[8] = "Player";
    names[31] = "Last";
    std::string err;
    ASSERT_TRUE(Layers::set(names, err)) << err;
    EXPECT_EQ(Layers::index("Player"), 8);
    EXPECT_EQ(Layers::index("Last"), 31);
    // The literal is unsigned because bit 31 is the sign bit of an int.
    EXPECT_EQ(Layers::mask({"Last"}), 1u << 31);
    // Setting a table replaces it whole; names of the old one are not merged in.
    EXPECT_EQ(Layers::index("UI"), std::nullopt);

    struct Bad {
        std::vector<std::string> names;
        const char* error;
    };
    // The first row fails on its length alone, as its names are all empty. Slots in the second
    // message count from 0.
    const std::vector<Bad> bad = {
        {std::vector<std::string>(33, ""), "33 layers named; at most 32 are possible"},
        {{"Default", "Enemy", "", "Enemy"}, "layer \"Enemy\" is named twice (slots 1 and 3)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.error);
        std::string e;
        EXPECT_FALSE(Layers::set(b.names, e));
        EXPECT_EQ(e, b.error);
        EXPECT_EQ(Layers::all(), names) << "a refused table leaves the old one";
    }
    // Several unnamed slots are fine.
    EXPECT_TRUE(Layers::set({"Default", "", "", "Water"}, err));
    // An index is the position in the list with empty entries counted, so the fourth name is layer
    // 3.
    EXPECT_EQ(Layers::index("Water"), 3);
}

}  // namespace
}  // namespace kz

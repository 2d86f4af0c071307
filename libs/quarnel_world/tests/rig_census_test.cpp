// The palette census: its period from the variable, the classes and histogram of its line (world
// units and the light probes read from the world), and the refusals it resets.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/rig_census.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/world_unit.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::rig_palette;

// Covers the parser and the lookup through the environment. An unset variable means no census, a
// number is the period in seconds, and text that is no number falls back to 5.
TEST(RigCensus, PeriodFromTheVariable) {
    EXPECT_FALSE(parse_census_period(nullptr));
    EXPECT_EQ(parse_census_period("abc"), 5.0f);
    EXPECT_EQ(parse_census_period("1"), 1.0f);
    EXPECT_EQ(parse_census_period("0.5"), 0.5f);
    EXPECT_EQ(parse_census_period("+2"), 2.0f);
    struct Case {
        const char* value;
        std::optional<float> every;
    };
    for (const Case& c : {Case{"2", 2.0f}, Case{"x", 5.0f}, Case{"\xff", std::nullopt}}) {
        engine::env::ScopedEnv env({{"QUARNEL_RIG_CENSUS", c.value}});
        EXPECT_EQ(rig_census_every(), c.every) << "a value that is not text prints no census";
    }
}

TEST(RigCensus, LineCountsClassesAndResetsDenials) {
    engine::World w;
    w.init_resource<RigPalettes>();
    using Unit = world_unit::WorldUnit;
    auto& probes = w.init_resource<lighting::prop_probes::PropProbes>();
    std::vector<uint16_t> held;
    // Nine are allocated before six are released, because the line reports the peak next to the
    // live count.
    for (int i = 0; i < 9; ++i) held.push_back(*probes.alloc_owned({}));
    for (int i = 0; i < 6; ++i) probes.release(held[size_t(i)]);  // 3 live of a peak of 9
    auto& pal = *w.res_mut_untracked<RigPalettes>();
    auto skin = [&](uint32_t n) { return *RigSkin::allocate_bones(pal, n, {}); };
    doodad_anim::DoodadAnimHost awake, asleep;
    awake.awake = true;
    w.spawn(skin(2), awake);
    // `asleep` keeps its default state. Parked is decided before unit, so these 40 bones appear
    // under parked and the unit class counts just the 7 of the next rig.
    w.spawn(skin(40), asleep, Unit{});  // a sleeping prop counts as parked, unit or not
    w.spawn(skin(7), Unit{});
    w.spawn(skin(16));
    (void)RigSkin::allocate_bones(pal, kBones, {});
    float next = 0;
    // Without a period the call returns before it touches the counters, so the refusal is still
    // there for the next line to report.
    EXPECT_FALSE(census_rig_palettes(w, 10, next, std::nullopt));  // unset: never
    EXPECT_EQ(pal.denied, 1u);
    auto line = census_rig_palettes(w, 10, next, 5.0f);
    ASSERT_TRUE(line);
    // The bones add up to 2 + 40 + 7 + 16 = 65. In the histogram 2 falls in ≤2, 7 in 5-8, 16 in
    // 9-16 and 40 in 33+.
    EXPECT_EQ(*line,
              "[rig-census] slots=4/2047 bones=65/131072 peak=4/65 | doodad=1(2) parked=1(40) unit=1(7) other=1(16) | "
              "bones/slot ≤2:1 3-4:0 5-8:1 9-16:1 17-32:0 33+:1 | denied +1 | probes 3/9 of 8192");
    EXPECT_EQ(pal.denied, 0u);
    // The line printed at 10 moved `next` to 10 + 5 = 15, so 14.9 is too early and exactly 15 is
    // due.
    EXPECT_FALSE(census_rig_palettes(w, 14.9f, next, 5.0f));
    EXPECT_TRUE(census_rig_palettes(w, 15, next, 5.0f));
}

}  // namespace

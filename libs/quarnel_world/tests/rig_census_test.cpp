// The palette census: its period from the variable, the classes and histogram of its line, and the
// refusals it resets.
#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/rig_census.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace {

using namespace quarnel_world;
using namespace quarnel_world::rig_palette;

TEST(RigCensus, PeriodFromTheVariable) {
    EXPECT_FALSE(parse_census_period(nullptr));
    EXPECT_EQ(parse_census_period("abc"), 5.0f);
    EXPECT_EQ(parse_census_period("1"), 1.0f);
    EXPECT_EQ(parse_census_period("0.5"), 0.5f);
}

TEST(RigCensus, LineCountsClassesAndResetsDenials) {
    engine::World w;
    w.init_resource<RigPalettes>();
    struct Unit {};
    w.insert_resource(RigCensusInputs{[](const engine::World& w, engine::Entity e) { return w.has<Unit>(e); },
                                      [](const engine::World&) { return std::pair<uint64_t, uint64_t>{3, 9}; }});
    auto& pal = *w.res_mut_untracked<RigPalettes>();
    auto skin = [&](uint32_t n) { return *RigSkin::allocate_bones(pal, n, {}); };
    doodad_anim::DoodadAnimHost awake, asleep;
    awake.awake = true;
    w.spawn(skin(2), awake);
    w.spawn(skin(40), asleep, Unit{});  // a sleeping prop counts as parked, unit or not
    w.spawn(skin(7), Unit{});
    w.spawn(skin(16));
    (void)RigSkin::allocate_bones(pal, kBones, {});
    float next = 0;
    EXPECT_FALSE(census_rig_palettes(w, 10, next, std::nullopt));  // unset: never
    EXPECT_EQ(pal.denied, 1u);
    auto line = census_rig_palettes(w, 10, next, 5.0f);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              "[rig-census] slots=4/2047 bones=65/131072 peak=4/65 | doodad=1(2) parked=1(40) unit=1(7) other=1(16) | "
              "bones/slot ≤2:1 3-4:0 5-8:1 9-16:1 17-32:0 33+:1 | denied +1 | probes 3/9 of 8192");
    EXPECT_EQ(pal.denied, 0u);
    EXPECT_FALSE(census_rig_palettes(w, 14.9f, next, 5.0f));
    EXPECT_TRUE(census_rig_palettes(w, 15, next, 5.0f));
}

}  // namespace

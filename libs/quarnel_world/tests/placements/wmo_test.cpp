// A WMO's props from its doodad sets, its groups' liquid kinds and its lights' rooms.
#include <gtest/gtest.h>

#include "quarnel_world/placements/wmo.hpp"

namespace {

using namespace quarnel_world::placements;
using quarnel_assets::wmo::WmoModel;

// Checks how a building's doodad list becomes placed props, and how group liquid codes and light
// lists are read. A model is built in memory with doodads spaced one unit apart along game x, and
// each case then adds only the sets, groups or lights it needs. The resolver takes the model, a
// placement transform, a set index and a load callback, and returns props whose order follows the
// doodads. The last case needs no doodads, as it reads liquid codes and the group light lists
// directly.
WmoModel building(size_t doodads) {
    WmoModel m;
    for (size_t i = 0; i < doodads; ++i) {
        quarnel_formats::models::wmo::root::WmoDoodad d;
        d.name = "World\\Props\\P" + std::to_string(i) + ".mdx";
        d.position = {float(i), 0, 0};
        d.rotation = {0, 0, 0, 1};
        d.scale = 1;
        m.doodads.push_back(d);
    }
    return m;
}

// Cuts a URL down to what follows its last slash. Without a slash, rfind gives npos, and adding 1
// wraps to 0, so the whole URL is kept.
std::vector<std::string> names(const std::vector<quarnel_world::terrain::PlacementProp>& props) {
    std::vector<std::string> out;
    for (const auto& p : props) out.push_back(p.url.substr(p.url.rfind('/') + 1));
    return out;
}

TEST(WmoDoodadSets, SetZeroAlwaysAndTheValidOwnSet) {
    WmoModel m = building(8);
    m.doodads[2].name.clear();                     // skipped, but counts towards its set
    // Each pair is a first doodad and a count. With 8 doodads, {6, 10} is cut to doodads 6 and 7.
    m.doodad_sets = {{0, 3}, {3, 2}, {6, 10}, {9, 1}};  // set 2 runs past the end, set 3 starts beyond it
    struct Case {
        uint16_t set;
        std::vector<std::string> props;
    };
    const Case cases[] = {
        {0, {"p0.m2", "p1.m2"}},
        {1, {"p0.m2", "p1.m2", "p3.m2", "p4.m2"}},
        {2, {"p0.m2", "p1.m2", "p6.m2", "p7.m2"}},
        {3, {"p0.m2", "p1.m2"}},
        {4, {"p0.m2", "p1.m2"}},  // past the set list: set 0 only
    };
    size_t loads = 0;
    for (const auto& c : cases)
        EXPECT_EQ(names(resolve_wmo_doodads(m, {}, c.set, [&](const std::string&) { ++loads; return engine::UntypedHandle{}; })),
                  c.props)
            << c.set;
    // The callback runs once for each prop returned, 14 in all, so the nameless doodad never
    // reaches it.
    EXPECT_EQ(loads, 2u + 4 + 4 + 2 + 2);
    EXPECT_TRUE(resolve_wmo_doodads(building(3), {}, 0, {}).empty());  // no sets at all
}

TEST(WmoDoodadSets, PlacedTransformGroupsAndInteriorLight) {
    WmoModel m = building(2);
    m.doodads[1].scale = 2;
    m.doodad_sets = {{0, 2}};
    // There is one entry for two doodads on purpose: doodad 1 has no group list of its own and
    // must come back with an empty list, not a null one.
    m.doodad_groups = {std::make_shared<const std::vector<uint16_t>>(std::vector<uint16_t>{0, 3})};
    quarnel_m2::models::records::WmoLight light;
    light.color = {1, 1, 1};
    light.intensity = 1;
    light.attenuation_end = 5;
    m.lights = {light};
    m.doodad_bases.resize(2);
    m.doodad_bases[1].lights = std::vector<uint16_t>{0, 4};
    m.doodad_bases[1].capped_colour = {0.25f, 0.5f, 0.75f};
    m.doodad_bases[1].raised_colour = {1, 0, 0};
    quarnel_world::terrain::PlacementTransform t;
    t.translation = {100, 5, 0};
    t.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    t.scale = glm::vec3(3.0f);
    const auto props = resolve_wmo_doodads(m, t, 0, {});
    ASSERT_EQ(props.size(), 2u);
    // Doodad 1 sits at game (1, 0, 0), engine (0, 0, -1): scaled by 3 and turned a quarter.
    const glm::vec3 want = t.translation + t.rotation * glm::vec3(0, 0, -3);
    EXPECT_NEAR(glm::distance(props[1].transform.translation, want), 0.0f, 1e-4f);
    // Placement scale 3 times the doodad's own scale 2. The offset above uses only the 3, because
    // a prop's own scale must not move it.
    EXPECT_EQ(props[1].transform.scale, glm::vec3(6.0f));
    EXPECT_EQ(*props[0].groups, (std::vector<uint16_t>{0, 3}));
    ASSERT_TRUE(props[1].groups);
    EXPECT_TRUE(props[1].groups->empty());
    EXPECT_FALSE(props[0].light.lit);
    ASSERT_TRUE(props[1].light.lit);
    EXPECT_EQ(props[1].light.lobes.size(), 1u);  // reference 4 lies past the light list
    EXPECT_EQ(props[1].light.ambient, glm::vec3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(props[1].light.diffuse, glm::vec3(1, 0, 0));
}

TEST(WmoDoodadSets, LiquidKindsAndLightRooms) {
    // Codes 9 to 15 are left out and so start as nullopt, like code 5. Kind 0, from codes 0 and 4,
    // is a real kind and not the same as none.
    const std::optional<uint8_t> want[16] = {0, 2, 3, 4, 0, std::nullopt, 3, 4, 1};
    for (uint32_t code = 0; code < 16; ++code) {
        EXPECT_EQ(group_liquid_kind(code), want[code]) << code;
        EXPECT_EQ(group_liquid_kind(code | 0xF0u), want[code]) << code;  // only the low four bits count
    }
    WmoModel m;
    // The outer index is the group and the values are lights; light_rooms turns this round. Light
    // 0 is listed by groups 0 and 2, giving {0, 2}, and light 3 by none, giving an empty list.
    m.group_lights = {{0, 2}, {1}, {2, 0}, {}};
    EXPECT_EQ(light_rooms(m, 0), (std::vector<uint16_t>{0, 2}));
    EXPECT_EQ(light_rooms(m, 1), (std::vector<uint16_t>{1}));
    EXPECT_TRUE(light_rooms(m, 3).empty());
    EXPECT_FALSE(has_portal_lists(m));
}

}  // namespace

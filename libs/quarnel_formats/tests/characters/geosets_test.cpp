// Hair, facial hair, helmets and equipment choosing a character's geosets.
#include <gtest/gtest.h>

#include "quarnel_formats/characters/geosets.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::characters::geosets;

// Returns a copy, so the result does not depend on the local chain. EXPECT is used because ASSERT
// cannot appear in a function that returns a value.
CharacterGeosets loaded_geosets(bool helmet = true) {
    DbcWriter hair(6);
    hair.row({1, 2, 0, 3, 5, 0});
    hair.row({2, 2, 0, 3, 9, 0});  // same key: the first stays
    hair.row({3, 2, 0, 4, 0, 0});  // geoset 0 reads as 1
    DbcWriter facial(9);
    // For race 2, sex 0, style 1 the last three values choose geosets 100+2, 300+3 and 200+4; the
    // second value belongs to the 300 group, not the 200 group.
    facial.row({2, 0, 1, 0, 0, 0, 2, 3, 4});
    DbcWriter vis(6);
    // The masks hold one bit per race, and bit 2 stands for race 2. The three set masks replace
    // hair 5 by 1, facial 102 by 101 and 702 by 701.
    vis.row({7, 1u << 2, 1u << 2, 0, 0, 1u << 2});
    std::vector<quarnel_fixtures::NamedBytes> files = {{"DBFilesClient\\CharHairGeosets.dbc", hair.bytes()},
                                               {"DBFilesClient\\CharacterFacialHairStyles.dbc", facial.bytes()}};
    if (helmet) files.emplace_back("DBFilesClient\\HelmetGeosetVisData.dbc", vis.bytes());
    quarnel_fixtures::MemoryChain data(files);
    auto g = CharacterGeosets::load(data.chain());
    EXPECT_TRUE(g) << g.error().to_string();
    return *g;
}

// Looks for the exact id. VisibleGeosets::contains is looser: with 1700 in the list it also
// accepts 1701.
bool has(const VisibleGeosets& v, uint16_t id) { return std::find(v.ids.begin(), v.ids.end(), id) != v.ids.end(); }

TEST(Geosets, HairFacialHairAndHelmets) {
    const CharacterGeosets g = loaded_geosets();
    const auto bare = g.visible_geosets(2, 0, 3, 1, {});
    EXPECT_TRUE(has(bare, 5));
    EXPECT_TRUE(has(bare, 102));
    EXPECT_TRUE(has(bare, 303));
    EXPECT_TRUE(has(bare, 204));
    EXPECT_TRUE(has(bare, 0));
    EXPECT_TRUE(has(bare, 901));
    EXPECT_TRUE(has(g.visible_geosets(2, 0, 4, 0, {}), 1));

    EquipGeosets helm;
    helm.helmet_present = true;
    helm.helmet_vis_male = 7;
    const auto hidden = g.visible_geosets(2, 0, 3, 1, helm);
    EXPECT_TRUE(has(hidden, 1));
    EXPECT_FALSE(has(hidden, 5));
    EXPECT_TRUE(has(hidden, 101));
    EXPECT_TRUE(has(hidden, 701));
    EXPECT_TRUE(has(hidden, 204));  // HideFacial2 clear for race 2
    EXPECT_TRUE(has(g.visible_geosets(3, 0, 3, 1, helm), 702));  // bit 2 only hides for race 2

    EXPECT_TRUE(loaded_geosets(false).helmet_vis.empty());
    VisibleGeosets v{{5, 1700}};
    EXPECT_TRUE(v.contains(1700));
    EXPECT_TRUE(v.contains(1701));
    EXPECT_FALSE(v.contains(1699));
}

TEST(Geosets, EquipmentPaths) {
    const CharacterGeosets g = loaded_geosets();
    EquipGeosets gloves;
    // Value 2 in the glove slot gives 401+2 = 403 in place of the default 401. The chest item's
    // value 1 would give 802, but gloves take precedence.
    gloves.slots[6] = {true, 2, 0, 0};
    gloves.slots[1] = {true, 1, 0, 0};
    const auto gl = g.visible_geosets(1, 0, 0, 0, gloves);
    EXPECT_FALSE(has(gl, 401));
    EXPECT_TRUE(has(gl, 403));
    EXPECT_FALSE(has(gl, 802));  // the gloves branch was taken

    EquipGeosets robe;
    // The last value marks a robe and gives 1301+1 = 1302. It suppresses the boots' 504, the
    // shirt's 1005 and the trousers' 1104.
    robe.slots[1] = {true, 0, 0, 1};
    robe.slots[4] = {true, 3, 0, 0};
    robe.slots[3] = {true, 2, 1, 0};
    robe.slots[0] = {true, 0, 4, 0};
    const auto r = g.visible_geosets(1, 0, 0, 0, robe);
    EXPECT_FALSE(has(r, 501));
    EXPECT_FALSE(has(r, 1301));
    EXPECT_TRUE(has(r, 1302));
    EXPECT_FALSE(has(r, 504));
    EXPECT_FALSE(has(r, 1005));  // step 8 skipped under a chest robe
    EXPECT_FALSE(has(r, 1104));

    EquipGeosets leg_robe;
    // The same robe mark on the leg slot also gives 1302, but leaves the shirt and trouser geosets
    // in place.
    leg_robe.slots[3] = {true, 2, 0, 1};
    leg_robe.slots[0] = {true, 0, 4, 0};
    const auto lr = g.visible_geosets(1, 0, 0, 0, leg_robe);
    EXPECT_TRUE(has(lr, 1302));
    EXPECT_TRUE(has(lr, 1005));  // step 8 still runs
    EXPECT_TRUE(has(lr, 1104));  // 1100-1199 cleared by the robe, then the trousers' tail pushed
}

}  // namespace

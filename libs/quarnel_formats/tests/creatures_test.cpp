// Creature displays: the three tables, the lookups over display and model rows, and the optional
// appearance table.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.hpp"
#include "quarnel_formats/creatures.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::creatures;

// Writes creature model, display and appearance tables into memory, loads them as one catalog and
// checks lookups keyed by display id. A display row points to a model row and, optionally, to an
// appearance row, so most answers combine several rows or fall back when one is absent. The first
// test covers those lookups with all tables in place. The second shows that the appearance table
// may be missing or damaged without a log entry, while a missing display table fails the load.
std::vector<uint8_t> table(uint32_t fields, const std::vector<std::vector<DbcCell>>& rows) {
    DbcWriter w(fields);
    for (const auto& r : rows) w.row(r);
    return w.bytes();
}

// Models: 1 a breathing model with a footprint; 2 without breath; 3 nameless (dropped).
std::vector<uint8_t> model_data() {
    // After id, flags and path come size class, scale, blood id, then footprint texture, length
    // and width. Cells 10 to 12 hold the foley material and the footstep and death shakes, and
    // cell 15 the collision height.
    return table(16, {
                         {1, 0x1, "Creature\\Wolf\\Wolf.mdx", 1, 2.0f, 4, 0, 36.0f, 18.0f, 1.0f, 7, 0, 3, 0, 1.0f, 1.5f},
                         {2, 0x3, "Creature\\Bat\\Bat.mdx", -1, 1.0f, 0, -1, 36.0f, 36.0f, 0.0f, 0, 2, 0},
                         {3, 0, "", 1, 1.0f},
                         {4, 0x2, "Creature\\Imp\\Imp.mdx", 2, 1.0f, 0, 0, 36.0f, 0.0f},
                     });
}
std::vector<uint8_t> display_info() {
    // Cell 1 is the model id, 3 the appearance id, 4 the scale, 5 the alpha, 6 to 8 the skins, 9
    // the size class and 10 the blood level.
    return table(12, {
                         {10, 1, 0, 0, 0.5f, 255, "WolfSkin", "", "WolfSkin3", -1, 2},
                         {11, 1, 0, 5, 1.0f, 300, "", "", "", -2},
                         {12, 2, 0, 0, 3.0f, 128, "", "", "", 3},
                         {13, 99, 0, 0, 4.0f, 0},
                         {14, 3, 0, 0, 1.0f, 255},
                         {15, 4, 0, 0, 1.0f, 255},
                         {12, 2, 0, 0, 1.5f, 128, "", "", "", 3},  // later duplicate wins
                         {16, 2, 0, 6, 1.0f, 255, "", "", "", -1},
                     });
}
std::vector<uint8_t> display_extra() {
    // Equipment fills cells 8 to 17, which is why 109 comes back as item 9. Row 0 is there to show
    // that appearance id 0 on a display means none and is never looked up.
    return table(19, {{5, 0x102, 1, 3, 4, 5, 6, 7, 100, 101, 0, 0, 0, 0, 0, 0, 0, 109, "Baked.blp"},
                      {0, 9, 9}});
}

std::vector<quarnel_fixtures::NamedBytes> files(bool extra = true) {
    std::vector<quarnel_fixtures::NamedBytes> out = {{"DBFilesClient\\CreatureModelData.dbc", model_data()},
                                             {"DBFilesClient\\CreatureDisplayInfo.dbc", display_info()}};
    // The appearance table has to stay last, since the second test damages it by its index, 2.
    if (extra) out.emplace_back("DBFilesClient\\CreatureDisplayInfoExtra.dbc", display_extra());
    return out;
}

TEST(CreatureCatalog, LooksUpDisplaysAndModels) {
    quarnel_fixtures::MemoryChain data(files());
    auto loaded = load_creature_catalog(data.chain());
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    const CreatureCatalog& c = *loaded;

    auto wolf = c.model(10);
    ASSERT_TRUE(wolf);
    EXPECT_EQ(wolf->model_path, "Creature\\Wolf\\Wolf.mdx");
    EXPECT_EQ(wolf->skin_textures[0], "WolfSkin");
    EXPECT_EQ(wolf->skin_textures[1], std::nullopt);
    EXPECT_EQ(wolf->skin_textures[2], "WolfSkin3");
    // Display scale times model scale: 0.5 * 2.0.
    EXPECT_FLOAT_EQ(wolf->scale, 1.0f);
    EXPECT_EQ(wolf->blood_level, 2u);
    EXPECT_EQ(wolf->blood_id, 4u);
    EXPECT_FLOAT_EQ(wolf->collision_height, 1.5f);
    EXPECT_FALSE(wolf->appearance);  // ExtendedDisplayInfoID 0, though appearance row 0 exists

    auto dressed = c.model(11);
    ASSERT_TRUE(dressed && dressed->appearance);
    EXPECT_EQ(dressed->appearance->race, 2);  // low 8 bits of 0x102
    EXPECT_EQ(dressed->appearance->facial_hair, 7);
    EXPECT_EQ(dressed->appearance->equipment[0], 100u);
    EXPECT_EQ(dressed->appearance->equipment[9], 109u);
    EXPECT_EQ(dressed->appearance->bake_name, "Baked.blp");
    EXPECT_EQ(c.display_race_sex(11), (std::pair<uint8_t, uint8_t>{2, 1}));
    EXPECT_EQ(c.display_race_sex(10), std::nullopt);
    EXPECT_EQ(c.display_race_sex(16), std::nullopt);  // appearance 6 absent

    // size classes: own, fallback to the model, a negative other than -1 answers none
    EXPECT_EQ(c.size_class(10), 1u);
    EXPECT_EQ(c.size_class(11), std::nullopt);
    EXPECT_EQ(c.size_class(12), 3u);
    EXPECT_EQ(c.size_class(16), std::nullopt);  // model size class -1
    EXPECT_EQ(c.size_class(99), std::nullopt);

    // The later row 12 supplies 1.5, and model 2 has scale 1.0; the earlier row would have given
    // 3.0.
    EXPECT_FLOAT_EQ(*c.model_scale(12), 1.5f);
    EXPECT_EQ(c.model(13), std::nullopt);  // its model is missing
    // The display scale needs only the display row, so it answers even where the combined scale
    // cannot.
    EXPECT_FLOAT_EQ(*c.display_scale(13), 4.0f);
    EXPECT_EQ(c.model_scale(13), std::nullopt);
    EXPECT_EQ(c.model(14), std::nullopt);  // its model had no name

    EXPECT_EQ(c.foley_material(10), 7u);
    // A foley material of 0 is returned as a value, whereas a shake of 0 means none.
    EXPECT_EQ(c.foley_material(12), 0u);
    EXPECT_EQ(c.footstep_shake(10), std::nullopt);
    EXPECT_EQ(c.footstep_shake(12), 2u);
    EXPECT_EQ(c.death_thud_shake(10), 3u);
    EXPECT_EQ(c.death_thud_shake(12), std::nullopt);
    EXPECT_FLOAT_EQ(*c.collision_height(10), 1.5f);

    // Bit 0x2 turns breathing off whatever bit 0x1 says, and a missing display or model counts as
    // breathing.
    EXPECT_TRUE(c.breathes(10));    // flags 0x1
    EXPECT_FALSE(c.breathes(12));   // flags 0x3
    EXPECT_FALSE(c.breathes(15));   // flags 0x2
    EXPECT_TRUE(c.breathes(13));    // model missing
    EXPECT_TRUE(c.breathes(999));   // display missing

    auto print = c.footprint(10);
    ASSERT_TRUE(print);
    EXPECT_EQ(print->texture_id, 0);
    // Footprint sizes are divided by 36: length 36 becomes 1.0 and width 18 becomes 0.5.
    EXPECT_FLOAT_EQ(print->length, 1.0f);
    EXPECT_FLOAT_EQ(print->width, 0.5f);
    EXPECT_EQ(c.footprint(12), std::nullopt);  // texture -1
    EXPECT_EQ(c.footprint(15), std::nullopt);  // width 0

    // Alpha is the stored value over 255, capped at 1: display 11 holds 300 and still gives 1.0,
    // while 128 / 255 is about 0.50196.
    EXPECT_FLOAT_EQ(*c.display_base_alpha(10), 1.0f);
    EXPECT_FLOAT_EQ(*c.display_base_alpha(11), 1.0f);
    EXPECT_NEAR(*c.display_base_alpha(12), 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(*c.display_base_alpha(13), 0.0f);

    // Four model rows less the nameless one leave three paths. Eight display rows share seven ids,
    // and displays 13 and 14 count although their models cannot be resolved.
    EXPECT_EQ(c.model_paths().size(), 3u);
    EXPECT_EQ(c.display_models().size(), 7u);
}

TEST(CreatureCatalog, OptionalAppearanceTableAndRequiredOnes) {
    // Recent log entries outlive a single load, so they are cleared first; otherwise an earlier
    // test's entries could fail the silence checks below.
    engine::log::clear_recent();
    quarnel_fixtures::MemoryChain without(files(false));
    auto plain = load_creature_catalog(without.chain());
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->appearances.empty());
    // Display 11 still resolves to its model; only the appearance it refers to is absent.
    EXPECT_FALSE(plain->model(11)->appearance);
    EXPECT_TRUE(engine::log::recent().empty());  // a missing file is silent

    auto damaged = files();
    // Twelve bytes are shorter than a DBC header, so the file is present but cannot be parsed.
    damaged[2].second.resize(12);
    quarnel_fixtures::MemoryChain broken(damaged);
    auto still = load_creature_catalog(broken.chain());
    ASSERT_TRUE(still);
    EXPECT_TRUE(still->appearances.empty());
    EXPECT_TRUE(engine::log::recent().empty());  // a broken one too

    // Without the display table the whole load fails, and the error names the file that could not
    // be read.
    quarnel_fixtures::MemoryChain no_display({{"DBFilesClient\\CreatureModelData.dbc", model_data()}});
    auto failed = load_creature_catalog(no_display.chain());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "reading DBFilesClient\\CreatureDisplayInfo.dbc");
}

}  // namespace

// Reverb presets, liquid loops, spoken errors, exploration sounds and NPC greetings.
#include <gtest/gtest.h>

#include "quarnel_formats/game_sound_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

TEST(GameSoundTables, ProvidersWaterVoicesRacesAndGreetings) {
    DbcWriter providers(24);
    std::vector<DbcCell> p(24, DbcCell(0));
    p[0] = 1;
    p[1] = "Cave";
    for (size_t c : {4u, 5u, 6u, 9u, 11u, 13u, 14u, 15u}) p[c] = 0.0f;
    p[4] = 1.5f;
    // Stored as a signed number; the field is read back through a cast to int32_t below, which has
    // to return the same -1000.
    p[7] = -1000;
    providers.row(p);
    DbcWriter water(4);
    // The two middle columns together make up the nibble: 1 and 4 give 0x5, which finds kit 300.
    // The third row would answer nibble 0x3, but its kit is 0, and that is reported as no kit.
    water.row({1, 1, 4, 300});
    water.row({2, 2, 1, 301});
    water.row({3, 3, 0, 0});
    DbcWriter vocal(7);
    // The two rows differ only in id and in the second column. The one with 67 is kept and the one
    // with 68 is dropped, which leaves a single entry.
    vocal.row({1, 67, 2, 10, 11, 12, 13});
    vocal.row({2, 68, 2, 10, 11, 12, 13});
    DbcWriter races(29);
    std::vector<DbcCell> race(29, DbcCell(0));
    // These columns hold text, so they need string cells in place of the numeric zeros the row was
    // filled with.
    for (size_t c : {15u, 26u, 27u, 28u}) race[c] = DbcCell(std::string());
    race[0] = 1;
    race[3] = 900;
    races.row(race);
    // The same cells are reused for a second race whose kit is 0, which must come back as no kit
    // and not as kit 0.
    race[0] = 2;
    race[3] = 0;
    races.row(race);
    DbcWriter npc(5);
    npc.row({5, 51, 52, 53, 54});
    DbcWriter displays(12);
    // The last column points at an NPCSounds row. Display 100 names row 5, which exists; display
    // 101 names row 6, which does not, so its lookup gives nullptr.
    displays.row({100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
    displays.row({101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\SoundProviderPreferences.dbc", providers.bytes()},
                                {"DBFilesClient\\SoundWaterType.dbc", water.bytes()},
                                {"DBFilesClient\\VocalUISounds.dbc", vocal.bytes()},
                                {"DBFilesClient\\ChrRaces.dbc", races.bytes()},
                                {"DBFilesClient\\NPCSounds.dbc", npc.bytes()},
                                {"DBFilesClient\\CreatureDisplayInfo.dbc", displays.bytes()}});
    auto prov = sound_provider::load_sound_provider_catalog(data.chain());
    ASSERT_TRUE(prov) << prov.error().to_string();
    EXPECT_EQ(prov->get(1)->description, "Cave");
    EXPECT_FLOAT_EQ(prov->get(1)->eax_decay_time, 1.5f);
    EXPECT_FLOAT_EQ(prov->get(1)->eax2_decay_hf_ratio, 0.0f);  // stored 0.0 stays
    EXPECT_EQ(static_cast<int32_t>(prov->get(1)->eax2_room), -1000);

    auto w = sound_water::load_water_sound_catalog(data.chain());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->kit_for_nibble(0x5), 300u);
    for (uint8_t n = 0; n < 16; ++n) EXPECT_NE(w->kit_for_nibble(n), 301u);  // speed 1 is never a nibble's
    EXPECT_EQ(w->kit_for_nibble(0x3), std::nullopt);

    auto v = vocal_ui_sounds::load_vocal_ui_sounds(data.chain());
    ASSERT_EQ(v->size(), 1u);
    EXPECT_EQ((*v)[0].error_index, 67u);
    EXPECT_EQ((*v)[0].sounds[3], 13u);

    auto e = race_sound::load_exploration_sound_catalog(data.chain());
    EXPECT_EQ(e->kit(1), 900u);
    EXPECT_EQ(e->kit(2), std::nullopt);

    auto g = npc_greeting::load_npc_greeting_catalog(data.chain());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->for_display(100)->sound_kits[2], 53u);
    EXPECT_EQ(g->for_display(101), nullptr);

    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(sound_water::load_water_sound_catalog(empty.chain()).error().to_string(),
              "file not in patch chain: DBFilesClient\\SoundWaterType.dbc");
    // Both of this loader's tables are missing from the chain, and NPCSounds is the one reported.
    EXPECT_EQ(npc_greeting::load_npc_greeting_catalog(empty.chain()).error().message(), "reading NPCSounds.dbc");
}

}  // namespace

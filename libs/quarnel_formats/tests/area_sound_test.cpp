// Area sounds resolved up the parent chain.
#include <gtest/gtest.h>

#include "quarnel_formats/area_sound.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::area_sound;

// Fills the columns these tests rely on and leaves the rest 0. A 0 in the ambience, music or
// preference column stands for no value of its own.
std::vector<DbcCell> area(uint32_t id, uint32_t parent, uint32_t ambience, uint32_t music, uint32_t pref = 0) {
    std::vector<DbcCell> r(25, DbcCell(0));
    r[0] = id;
    r[2] = parent;
    r[5] = pref;
    r[7] = ambience;
    r[8] = music;
    r[11] = fmt::format("Area{}", id);
    return r;
}

TEST(AreaSound, ResolvesUpTheChain) {
    DbcWriter areas(25);
    areas.row(area(1, 0, 0, 5, 3));
    areas.row(area(2, 1, 0, 0));
    areas.row(area(3, 1, 0, 7, 9));
    areas.row(area(4, 1, 0, 9));  // music 9 has no row: the parent's
    areas.row(area(5, 5, 0, 0));  // its own parent
    areas.row(area(6, 77, 0, 0));  // parent missing
    // Areas 10 to 19 form a line of parents in which only the last, 19, has an ambience. Starting
    // from 12 the walk must visit eight areas to find it, and from 10 it must visit ten.
    for (uint32_t i = 10; i < 20; ++i) areas.row(area(i, i == 19 ? 0 : i + 1, i == 19 ? 1 : 0, 0));
    DbcWriter music(8);
    music.row({5, "Zone", 1, 2, 3, 4, 50, 51});
    music.row({7, "Sub", 0, 0, 0, 0, 70, 71});
    DbcWriter intros(5);
    intros.row({1, "x", 100, 1, 5});
    DbcWriter amb(3);
    amb.row({1, 200, 201});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\AreaTable.dbc", areas.bytes()},
                                {"DBFilesClient\\ZoneMusic.dbc", music.bytes()},
                                {"DBFilesClient\\ZoneIntroMusicTable.dbc", intros.bytes()},
                                {"DBFilesClient\\SoundAmbience.dbc", amb.bytes()}});
    auto cat = load_area_sound_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    EXPECT_EQ(cat->resolve(2)->zone_music->id, 5u);
    EXPECT_EQ(cat->resolve(2)->name, "Area2");
    // Area 2 stores preference 0, so this 3 comes from area 1, while its name above stays its own.
    EXPECT_EQ(cat->resolve(2)->sound_provider_pref, 3u);
    EXPECT_EQ(cat->resolve(3)->zone_music->id, 7u);
    EXPECT_EQ(cat->resolve(3)->sound_provider_pref, 9u);
    EXPECT_EQ(cat->resolve(4)->zone_music->id, 5u);
    EXPECT_TRUE(cat->resolve(5));
    // A self-parented area must end the walk and still resolve, just without music.
    EXPECT_EQ(cat->resolve(5)->zone_music, nullptr);
    EXPECT_TRUE(cat->resolve(6));
    EXPECT_EQ(cat->resolve(10)->ambience, nullptr);  // ten areas deep: the top is never reached
    EXPECT_EQ(cat->resolve(12)->ambience->day, 200u);
    // An unknown id gives no result at all, unlike a known area whose sounds are null.
    EXPECT_EQ(cat->resolve(99), std::nullopt);
    // The four silence values differ, so reading a neighbouring column would fail here.
    EXPECT_EQ(cat->zone_music(5)->silence_max_night, 4u);
    EXPECT_EQ(cat->intro(1)->min_delay_minutes, 5u);
    // With only the area table present the load fails as a whole, and the message names the music
    // table as the first one missed.
    quarnel_fixtures::MemoryChain half({{"DBFilesClient\\AreaTable.dbc", areas.bytes()}});
    EXPECT_EQ(load_area_sound_catalog(half.chain()).error().message(), "reading DBFilesClient\\ZoneMusic.dbc");
}

}  // namespace

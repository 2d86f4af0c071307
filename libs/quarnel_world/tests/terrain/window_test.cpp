// The stream window's squares and their clamps, and the environment texts terrain streaming reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "quarnel_world/terrain/window.hpp"

namespace {

using namespace quarnel_world::terrain;

// The game point at the centre of global chunk (cx, cy).
std::pair<float, float> chunk_centre(int cx, int cy) {
    // The axes cross over: game x falls as cy grows and game y falls as cx grows. The half chunk
    // keeps the point off a chunk edge, where rounding could pick the neighbour. For chunk 512
    // both coordinates are 17066.666 - 512.5 * 33.333332, about -16.67.
    return {17066.666f - (float(cy) + 0.5f) * 33.333332f, 17066.666f - (float(cx) + 0.5f) * 33.333332f};
}

TEST(StreamWindow, FarClipGivesViewChunksAndRadius) {
    struct Case {
        float far_clip;
        int32_t view_chunks, radius;
    };
    // In the ordinary rows view_chunks is the far clip in chunks of 33.33 yards, rounded up, and
    // the radius is two more: 350 / 33.33 = 10.5 gives 11 and 13. NaN falls to one chunk, and a
    // huge clip saturates both values instead of wrapping when the margin is added.
    const Case cases[] = {
        {177, 6, 8},
        {350, 11, 13},
        {777, 24, 26},
        {100, 4, 8},  // n below 5: the radius stays 8 while view_chunks follows
        {std::numeric_limits<float>::quiet_NaN(), 1, 8},
        {1e30f, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        const auto w = StreamWindow::at(c.far_clip, 0, 0);
        EXPECT_EQ(w.view_chunks, c.view_chunks) << c.far_clip;
        EXPECT_EQ(w.radius, c.radius) << c.far_clip;
    }
}

TEST(StreamWindow, WantedAndKeptSquares) {
    // Chunk 512 is the first chunk of tile 32 (512 / 16), so the square reaches back into tile 31
    // on both axes and four tiles are wanted.
    const auto [x, y] = chunk_centre(512, 512);
    auto w = StreamWindow::at(350, x, y);
    ASSERT_EQ(w.chunk_x, 512);
    ASSERT_EQ(w.chunk_y, 512);
    EXPECT_EQ(w.wanted_tiles(), (std::vector<TileKey>{{31, 31}, {31, 32}, {32, 31}, {32, 32}}));
    // Kept while it overlaps chunks 498..526: tile 31 reaches 496..511, tile 33 starts at 528.
    EXPECT_TRUE(w.keeps(31, 32));
    EXPECT_TRUE(w.keeps(32, 32));
    EXPECT_FALSE(w.keeps(33, 32));
    // Tile 30 ends at chunk 495, below the kept range's start at 498.
    EXPECT_FALSE(w.keeps(30, 32));
    EXPECT_EQ(w.focus_tile(), (TileKey{32, 32}));

    // At the grid's corner the squares clamp at chunk 0: no negative tile.
    const auto [x0, y0] = chunk_centre(0, 0);
    w = StreamWindow::at(350, x0, y0);
    // The radius of 13 around chunk 0 stays below chunk 16, where tile 1 begins, so one tile
    // remains.
    EXPECT_EQ(w.wanted_tiles(), (std::vector<TileKey>{{0, 0}}));
    EXPECT_TRUE(w.keeps(0, 0));
    EXPECT_FALSE(w.keeps(-1, 0));
    // A radius at the end of the range keeps nothing beyond the clamp and does not overflow.
    w.radius = std::numeric_limits<int32_t>::max();
    EXPECT_TRUE(w.keeps(0, 0));
    EXPECT_FALSE(w.keeps(1, 0));
}

TEST(StreamWindow, ChebyshevDistance) {
    // The larger of the two axis differences counts: |3 - 1| = 2 and |4 - 1| = 3 give 3.
    EXPECT_EQ(chebyshev({3, 4}, {1, 1}), 3);
    EXPECT_EQ(chebyshev({-2, 0}, {0, 1}), 2);
}

TEST(Switches, MapIdTexts) {
    struct Case {
        std::string_view text;
        std::optional<uint32_t> id;
    };
    // Surrounding whitespace and a single plus sign are accepted. An empty text is rejected and
    // not read as map 0, and 4294967296 is rejected because it is one past the largest uint32_t.
    const Case cases[] = {
        {" 1 ", 1u}, {"+0", 0u}, {"4294967295", 4294967295u}, {"\t7\n", 7u},
        {"Kalimdor", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"4294967296", std::nullopt},
        {"+", std::nullopt}, {"++1", std::nullopt}, {"1 2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_map_id(c.text), c.id) << '"' << c.text << '"';
    // The rejected value reads in its debug form: quoted, with quotes, backslashes and control
    // characters escaped.
    const std::pair<std::string_view, std::string_view> shown[] = {
        {"Kalimdor", "\"Kalimdor\""}, {"", "\"\""}, {"C:\\maps", "\"C:\\\\maps\""}, {"1\"\n", "\"1\\\"\\n\""},
    };
    for (const auto& [raw, quoted] : shown)
        EXPECT_EQ(bad_map_message(raw), fmt::format("QUARNEL_MAP={} is not a Map.dbc id — it takes a NUMBER (0 = Azeroth, "
                                                    "1 = Kalimdor), not a name",
                                                    quoted));
}

TEST(Switches, TileUnloadTexts) {
    struct Case {
        std::optional<std::string_view> text;
        uint64_t budget;
    };
    // Text that does not parse falls back to a budget of 1, while a plain 0 is kept as 0. Unlike
    // the map id, the text is not trimmed, so " 2" also gives 1, as does a value one past the
    // 64-bit range.
    const Case cases[] = {
        {"+3", 3}, {"0", 0}, {"-1", 1}, {"", 1}, {"18446744073709551616", 1}, {std::nullopt, 1}, {"+", 1}, {" 2", 1},
        {"18446744073709551615", 18446744073709551615ull},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_tile_unload(c.text), c.budget) << c.text.value_or("<unset>");
}

TEST(Switches, ArtRadiusAndClutterTexts) {
    EXPECT_EQ(parse_art_radius(std::nullopt).radius, kArtRadiusDefault);
    EXPECT_EQ(parse_art_radius("words").radius, kArtRadiusDefault);
    // Zero, negative numbers and NaN switch the scope off, whereas unreadable words give the
    // default radius.
    EXPECT_EQ(parse_art_radius("0").note, ArtRadius::Note::Off);
    EXPECT_EQ(parse_art_radius("-5").radius, 0.0f);
    EXPECT_EQ(parse_art_radius("nan").note, ArtRadius::Note::Off);
    // A positive radius under the floor is lifted to it, and the requested value is kept so that
    // the warning can name it.
    const auto raised = parse_art_radius("1000");
    EXPECT_EQ(raised.radius, kArtRadiusFloor);
    EXPECT_EQ(raised.note, ArtRadius::Note::Raised);
    EXPECT_EQ(raised.requested, 1000.0f);
    EXPECT_EQ(parse_art_radius("4000").radius, 4000.0f);

    // A number outside the range is clamped to its nearest end, while unreadable or unset text
    // takes the default: -3 gives 0 but "grass" gives 2.
    EXPECT_EQ(parse_clutter_density("-3"), 0.0f);
    EXPECT_EQ(parse_clutter_density("grass"), 2.0f);
    EXPECT_EQ(parse_clutter_fade("0.5"), 1.0f);
    EXPECT_EQ(parse_clutter_fade(std::nullopt), 70.0f);
    EXPECT_EQ(parse_clutter_alpha("2"), 1.0f);
    EXPECT_FLOAT_EQ(parse_clutter_alpha(std::nullopt), 128.0f / 255.0f);
}

TEST(ArtScope, TheRaisedWarningNamesTheRequestedValue) {
    engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{{"QUARNEL_ART_RADIUS", "1000.50"}});
    // The check below expects exactly one matching line, so lines logged by earlier tests have to
    // go first.
    engine::log::clear_recent();
    engine::World w;
    configure_art_scope(w);
    // The message prints the parsed number and not the raw text, which is why "1000.50" reads as
    // 1000.5.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("art-scope: QUARNEL_ART_RADIUS=1000.5 is inside the streamer's own reach "
                                               "(2560.3726 yd at the widest view distance) — using 2560.3726"),
              1u);
}

}  // namespace

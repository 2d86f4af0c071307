// The text engine over the fixture installation's interface fonts (DejaVu files stored under the
// game's font paths): face lookup and its misses, pixel sizes, the ascent ratio, one-character
// shaping with fallback, and glyph cells in the sheet.
#include "quarnel_app/render2d/ui_text/engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace render2d_ui_text_engine_test_file {

namespace {

namespace te = quarnel_app::ui_text::engine;
namespace faces = quarnel_app::ui_text::engine::faces;
using quarnel_fixtures::log_lines_with;

// Gives the fixture's bytes for one stored path, compared exactly, case included. An unknown path
// gives an empty vector, which holds no font.
std::vector<uint8_t> font_bytes(std::string_view archive_path) {
    for (auto& [path, bytes] : quarnel_fixtures::installation::interface_font_files())
        if (path == archive_path) return bytes;
    return {};
}

// An engine over a chain holding the four interface fonts and any extra files.
struct EngineFixture {
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    // Optional because start-up gives no atlas when it cannot build one, for instance without the
    // default font.
    std::optional<te::gpu::UiFontAtlas> atlas;

    explicit EngineFixture(std::vector<quarnel_fixtures::NamedBytes> extra = {}, float scale = 1) {
        auto files = quarnel_fixtures::installation::interface_font_files();
        // Extra files join the same archive but are not registered at start-up; the engine meets
        // them only when a test asks for their path.
        for (auto& f : extra) files.push_back(std::move(f));
        chain.archive("fonts.MPQ", std::move(files));
        atlas = te::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), scale, images);
    }
    // Every call locks the engine, and the returned guard holds the lock for as long as it lives,
    // so a test takes one guard and keeps it.
    te::gpu::EngineGuard engine() { return atlas->lock(); }
};

// A table directory of `records` (tag, offset) followed by whatever `tail` holds.
std::vector<uint8_t> font_directory(std::vector<std::pair<std::string, uint32_t>> records, size_t size) {
    std::vector<uint8_t> b(size, 0);
    // A font file starts with a 12-byte header, with the table count big-endian in bytes 4 and 5,
    // followed by records of 16 bytes. For one "hhea" at 64, byte 5 is 1, the tag fills bytes 12
    // to 15 and byte 23 is 64. Checksums and lengths stay 0.
    b[4] = uint8_t(records.size() >> 8);
    b[5] = uint8_t(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = 12 + 16 * i;
        // The count in the header stays as asked even when the buffer has no room for all records,
        // and no write goes past the end.
        if (at + 16 > b.size()) break;
        std::memcpy(b.data() + at, records[i].first.data(), 4);
        const uint32_t off = records[i].second;
        b[at + 8] = uint8_t(off >> 24), b[at + 9] = uint8_t(off >> 16), b[at + 10] = uint8_t(off >> 8), b[at + 11] = uint8_t(off);
    }
    return b;
}
// Writes ascender and descender as big-endian 16-bit values at offsets 4 and 6 of the table. The
// cast to unsigned keeps the two's complement bits: -200 becomes 0xFF38, stored as FF 38. The
// buffer must reach at least 8 bytes past the table's start.
void put_metrics(std::vector<uint8_t>& b, size_t table, int16_t ascender, int16_t descender) {
    b[table + 4] = uint8_t(uint16_t(ascender) >> 8), b[table + 5] = uint8_t(ascender);
    b[table + 6] = uint8_t(uint16_t(descender) >> 8), b[table + 7] = uint8_t(descender);
}

TEST(TextEngineFaces, HheaAscentRatioReadsTheLastTableAndRefusesDirectoriesPastTheEnd) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::optional<float> ratio;
    };
    // The smallest layout that works: one record ends at 28, the table starts at 64, and 72 bytes
    // just hold the 8 bytes read from it.
    auto one = [](int16_t a, int16_t d) {
        auto b = font_directory({{"hhea", 64}}, 72);
        put_metrics(b, 64, a, d);
        return b;
    };
    // The two tables give different ratios, 100 / 200 = 0.5 and 900 / 1000 = 0.9, so the result
    // shows which record was used.
    auto two = font_directory({{"hhea", 64}, {"hhea", 80}}, 88);
    put_metrics(two, 64, 100, -100);
    put_metrics(two, 80, 900, -100);
    // The third record ends past the data; the "hhea" before it (read over the directory's own first
    // bytes: 3 / (3 + 0)) would give a ratio.
    auto cut = font_directory({{"hhea", 0}, {"glyf", 0}, {"loca", 0}}, 72);
    // Three records end at 12 + 3 * 16 = 60, so 56 bytes leave the last one four bytes short.
    cut.resize(56);
    // In 32 bits 0xFFFFFFF9 + 8 would come out as 1, which looks well inside 72 bytes; only a
    // wider sum shows that the table lies outside.
    auto past = font_directory({{"hhea", 0xFFFFFFF9u}}, 72);  // offset + 8 wraps 32 bits, not 64
    // The ratio is ascender / (ascender + |descender|), so 750 with 250 and 800 with -200 are both
    // valid. An ascender of 0 gives no ratio at all, not a ratio of 0.
    const std::vector<Case> cases = {
        {"800 / -200", one(800, -200), 0.8f},
        {"descender written positive", one(750, 250), 0.75f},
        {"ascender 0", one(0, -200), std::nullopt},
        {"no hhea", font_directory({{"glyf", 0}}, 72), std::nullopt},
        {"a later hhea replaces an earlier one", two, 0.9f},
        {"directory past the end", cut, std::nullopt},
        {"table past the end", past, std::nullopt},
        {"table count 0", font_directory({}, 72), std::nullopt},
        {"shorter than 6 bytes", std::vector<uint8_t>(5, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = faces::hhea_ascent_ratio(c.bytes);
        ASSERT_EQ(r.has_value(), c.ratio.has_value()) << c.what;
        if (r) {
            EXPECT_FLOAT_EQ(*r, *c.ratio) << c.what;
        }
    }
    // For a real font file a range is enough; the test does not depend on the exact metrics of the
    // font stored there.
    const auto sans = faces::hhea_ascent_ratio(font_bytes("Fonts\\FRIZQT__.TTF"));
    ASSERT_TRUE(sans);
    EXPECT_GT(*sans, 0.7f);
    EXPECT_LT(*sans, 0.85f);
}

TEST(TextEngineFaces, RegisterFontNamesTheFamilyOrRefusesBytesThatAreNoFont) {
    faces::FontSystem fonts("en-US");
    auto bold = faces::register_font(fonts, font_bytes("Fonts\\SKURRI.TTF"));
    ASSERT_TRUE(bold) << bold.error().to_string();
    EXPECT_EQ(bold->family, "DejaVu Sans");
    EXPECT_EQ(bold->weight, 700);
    EXPECT_EQ(bold->style, faces::Style::Normal);
    // Refused bytes must leave no trace: the face count below is still 1, for the bold font alone.
    auto junk = faces::register_font(fonts, std::vector<uint8_t>(100, 7));
    ASSERT_FALSE(junk);
    EXPECT_EQ(junk.error().to_string(), "font source produced no faces (not a valid TTF?)");
    EXPECT_EQ(fonts.face_count(), 1u);
}

TEST(TextEngine, StartUpRegistersTheFourInterfaceFontsInOrder) {
    EngineFixture f;
    ASSERT_TRUE(f.atlas);
    auto e = f.engine();
    ASSERT_EQ(e->faces.size(), 4u);
    // The first and the last font share a family name and differ by weight, so a family name alone
    // does not identify a face.
    const char* families[] = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "DejaVu Sans"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(e->faces[i].path, te::kGameFonts[i]);
        EXPECT_EQ(e->faces[i].family, families[i]);
    }
    EXPECT_EQ(e->default_face, 0u);
    EXPECT_EQ(e->faces[3].weight, 700);
    // The lookup by path ignores case and gives the ratio read from that font's own table.
    EXPECT_FLOAT_EQ(e->ascent_ratio("fonts\\frizqt__.ttf"), *faces::hhea_ascent_ratio(font_bytes("Fonts\\FRIZQT__.TTF")));
    // A face index out of range gets a fixed fallback ratio and is not an error.
    EXPECT_FLOAT_EQ(e->ascent_ratio_of(99), 0.794f);
}

TEST(TextEngine, FaceForFoldsCaseKeepsSeparatorsAndTriesAMissOnce) {
    // This file exists but is no font, so it fails at registering, whereas a path that is not in
    // the chain fails at reading. Both end at the default face.
    EngineFixture f({{"Fonts\\Broken.ttf", std::vector<uint8_t>(64, 1)}});
    auto e = f.engine();
    EXPECT_EQ(e->face_for(""), e->default_face);
    EXPECT_EQ(e->face_for("FONTS\\FRIZQT__.TTF"), 0u);
    EXPECT_EQ(e->face_for("Fonts\\skurri.ttf"), 3u);

    const size_t slash = e->face_for("Fonts/FRIZQT__.TTF");
    // The archives resolve either separator to the same file; the engine keeps them apart.
    EXPECT_EQ(slash, 4u) << "a forward slash is a key of its own, read and registered";
    EXPECT_EQ(e->faces[slash].path, "Fonts/FRIZQT__.TTF");
    EXPECT_EQ(e->face_for("fonts/frizqt__.ttf"), slash);

    const size_t misses = log_lines_with("ui_text: font miss: 'Fonts\\Nowhere.ttf'");
    // The miss is stored under the lower-case path, so the second spelling finds it and neither
    // reads the chain nor warns again.
    EXPECT_EQ(e->face_for("Fonts\\Nowhere.ttf"), 0u);
    EXPECT_EQ(e->face_for("FONTS\\NOWHERE.TTF"), 0u);
    EXPECT_EQ(log_lines_with("ui_text: font miss: 'Fonts\\Nowhere.ttf'"), misses + 1);
    EXPECT_TRUE(e->missing.count("fonts\\nowhere.ttf"));
    const size_t shown = log_lines_with("ui_text: font miss: 'Fonts\\\uFFFDx.ttf'");
    // The byte 0xFF never occurs in valid UTF-8. The path still works as a key, and only the
    // logged text has the byte replaced by U+FFFD.
    EXPECT_EQ(e->face_for("Fonts\\\xFFx.ttf"), 0u);
    EXPECT_EQ(log_lines_with("ui_text: font miss: 'Fonts\\\uFFFDx.ttf'"), shown + 1) << "the log shows text, not bytes";

    const size_t broken = log_lines_with("ui_text: failed to register Fonts\\Broken.ttf: font source produced no faces");
    EXPECT_EQ(e->face_for("Fonts\\Broken.ttf"), 0u);
    EXPECT_EQ(e->face_for("Fonts\\Broken.ttf"), 0u);
    EXPECT_EQ(log_lines_with("ui_text: failed to register Fonts\\Broken.ttf: font source produced no faces"), broken + 1);
    // Four fonts from start-up plus the one under the forward slash; the failed paths added no
    // face.
    EXPECT_EQ(e->faces.size(), 5u);
}

TEST(TextEngine, PpemRoundsHalvesAwayFromZeroAndClampsToTwoAndTwoHundredFiftySix) {
    EngineFixture f;
    auto e = f.engine();
    struct Case {
        float height, scale;
        uint16_t ppem;
    };
    // The pixel size is height times scale, rounded, then clamped. 13 * 1.5 = 19.5 gives 20, and
    // 2.5 gives 3 where rounding to even would give 2. NaN and infinity both take the lower limit,
    // so infinity does not end at 256 as 1e30 does.
    const Case cases[] = {{2.5f, 1, 3}, {1.4f, 1, 2}, {0, 1, 2}, {-7, 1, 2}, {std::nanf(""), 1, 2},
                          {std::numeric_limits<float>::infinity(), 1, 2}, {13, 1.5f, 20}, {12, 1.25f, 15},
                          {256, 1, 256}, {300, 1, 256}, {1e30f, 1, 256}};
    const std::string ceiling = "past the 256 ceiling — clamped";
    const size_t before = log_lines_with(ceiling);
    for (const Case& c : cases) {
        e->scale = c.scale;
        EXPECT_EQ(e->ppem(c.height), c.ppem) << c.height << " at " << c.scale;
    }
    // 300 and 1e30 both exceed the limit, yet only one line is added.
    EXPECT_EQ(log_lines_with(ceiling), before + 1) << "warned once for the engine's life";
    // The size really drawn, turned back into unscaled units: 13 is drawn at 20 pixels, which is
    // 13.33 at scale 1.5.
    e->scale = 1.5f;
    EXPECT_FLOAT_EQ(e->drawn_size(13), 20.0f / 1.5f);
}

TEST(TextEngine, ShapesEachCharacterOnceAndRasterisesOnlyWhenAsked) {
    EngineFixture f;
    auto e = f.engine();
    // Measures without drawing: the characters are shaped and their advances stored, but no image
    // is made. The repeated "A" is shaped once.
    e->ensure_metrics(0, 16, "AA");
    const te::CharCell* a = e->char_cell(0, 16, U'A');
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->glyphs.size(), 1u);
    EXPECT_GT(a->advance, 5);
    // The advance is the glyph's width rounded down to a whole pixel.
    EXPECT_EQ(a->advance, std::floor(a->glyphs[0].width));
    EXPECT_EQ(e->chars_shaped, 1u);
    EXPECT_TRUE(e->sheet.uploads.empty()) << "measuring leaves the sheet alone";
    EXPECT_FALSE(e->glyph_cell(16, 0, a->glyphs[0]));

    // The character is already shaped at this face and size, so only the image is added and
    // chars_shaped stays at 1.
    e->ensure_str(0, 16, 0, "A");
    EXPECT_EQ(e->chars_shaped, 1u);
    EXPECT_EQ(e->cells_rasterized, 1u);
    ASSERT_EQ(e->sheet.uploads.size(), 1u);
    const auto cell = e->glyph_cell(16, 0, a->glyphs[0]);
    ASSERT_TRUE(cell);
    EXPECT_GT(cell->height, 8);
    EXPECT_GT(cell->top, 8) << "a capital stands above the baseline";
    EXPECT_EQ(cell->uv.min_x, 0);
    // Texture coordinates are fractions of the sheet's 2048 texels, and this cell starts at its
    // left edge.
    EXPECT_FLOAT_EQ(cell->uv.max_x, cell->width / 2048.0f);

    // A space advances but has no image: a stored none.
    e->ensure_str(0, 16, 0, " ");
    const te::CharCell* space = e->char_cell(0, 16, U' ');
    ASSERT_NE(space, nullptr);
    ASSERT_EQ(space->glyphs.size(), 1u);
    EXPECT_GT(space->advance, 0);
    EXPECT_FALSE(e->glyph_cell(16, 0, space->glyphs[0]));
    // glyph_cell gives none both for a glyph never drawn and for one known to have no image. The
    // entry in the map, keyed by font, glyph, size and outline, tells them apart and saves drawing
    // the space again.
    EXPECT_TRUE(e->glyph_cells.count({e->faces[0].id, space->glyphs[0].glyph, 16, 0}));
    EXPECT_EQ(e->sheet.uploads.size(), 1u);
}

TEST(TextEngine, ControlCharactersAreEmptyAndAnUnknownCharacterWarnsOnce) {
    EngineFixture f;
    auto e = f.engine();
    const size_t before = log_lines_with("ui_text: no glyph for");
    e->ensure_str(0, 12, 0, "\t\u0085");
    // Unlike the space, which has a glyph and an advance, control characters get a stored cell
    // with no glyph and advance 0. The cell is there, so they count as handled.
    for (char32_t c : {U'\t', U'\u0085'}) {
        const te::CharCell* cell = e->char_cell(0, 12, c);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->glyphs.empty());
        EXPECT_EQ(cell->advance, 0);
    }
    e->ensure_str(0, 12, 0, "\U0010FFFD");
    // Another face and another size for the same character: the warning is tied to the character,
    // so it does not come again.
    e->ensure_str(2, 14, 0, "\U0010FFFD");
    const te::CharCell* none = e->char_cell(0, 12, U'\U0010FFFD');
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->glyphs.empty());
    EXPECT_EQ(log_lines_with("ui_text: no glyph for '\\u{10fffd}' in any registered face"), before + 1)
        << "a private-use character is quoted escaped";
    EXPECT_EQ(log_lines_with("ui_text: no glyph for"), before + 1) << "control characters give no warning";
    // Neither control characters nor a character that no face has count as shaped.
    EXPECT_EQ(e->chars_shaped, 0u);

    // Ill-formed UTF-8 reads as U+FFFD, one per bad sequence.
    e->ensure_str(0, 12, 0, "\xE2\x82x");
    EXPECT_NE(e->char_cell(0, 12, U'\uFFFD'), nullptr);
    EXPECT_NE(e->char_cell(0, 12, U'x'), nullptr);
    EXPECT_EQ(e->char_cell(0, 12, U'\u0082'), nullptr);
    // A face index out of range stores nothing.
    e->ensure_char(9, 12, true, 0, U'A');
    EXPECT_EQ(e->char_cell(9, 12, U'A'), nullptr);
}

TEST(TextEngine, FallsBackToTheFirstRegisteredFaceThatHasTheGlyphAndWarnsOncePerFace) {
    EngineFixture f;
    auto e = f.engine();
    const std::string shaped_elsewhere = "ui_text: 'Fonts\\ARIALN.TTF' loaded as family \"DejaVu Sans Mono\"";
    const size_t before = log_lines_with(shaped_elsewhere);
    const size_t named = log_lines_with("but '\u01C4' shaped in DejaVuSans instead");
    // U+01C4 is in the sans faces but not in the monospaced one.
    e->ensure_str(1, 16, 0, "\u01C4\u01C5");
    // The cell is stored under the face that was asked for, though its glyph comes from another
    // one, so the next lookup through face 1 needs no second search.
    const te::CharCell* cell = e->char_cell(1, 16, U'\u01C4');
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->glyphs.size(), 1u);
    EXPECT_EQ(cell->glyphs[0].key.font, e->faces[0].id) << "the first face in registration order that has it";
    // Two characters of this text are missing in the monospaced face, but the warning comes once
    // and names the first of them.
    EXPECT_EQ(log_lines_with(shaped_elsewhere), before + 1);
    EXPECT_EQ(log_lines_with("but '\u01C4' shaped in DejaVuSans instead"), named + 1);
    // The glyph cell is keyed by the shaping face: the same id in the asked face is another glyph
    // (U+01CD in the monospaced face).
    EXPECT_TRUE(e->glyph_cell(16, 0, cell->glyphs[0]));
    EXPECT_TRUE(e->glyph_cells.count({e->faces[0].id, cell->glyphs[0].glyph, 16, 0}));
    EXPECT_FALSE(e->glyph_cells.count({e->faces[1].id, cell->glyphs[0].glyph, 16, 0}));

    // A character the asked face has stays in it.
    e->ensure_str(1, 16, 0, "m");
    EXPECT_EQ(e->char_cell(1, 16, U'm')->glyphs[0].key.font, e->faces[1].id);
    // The bold face is chosen by its weight, not the first face of its family.
    e->ensure_str(3, 16, 0, "m");
    EXPECT_EQ(e->char_cell(3, 16, U'm')->glyphs[0].key.font, e->faces[3].id);
}

TEST(TextEngine, AnOutlineGrowsTheCellByItsRadiusInDevicePixels) {
    EngineFixture f;
    auto e = f.engine();
    // With radius 2 the ring adds two pixels on each side, so width and height grow by 4. The left
    // edge moves 2 to the left, and top, measured upwards from the baseline, rises by 2.
    e->scale = 1.6f;  // radius 2
    e->ensure_str(0, 20, 0, "H");
    e->ensure_str(0, 20, 1, "H");
    // Both cells come from this one shaped glyph; the outline is part of the cell's key and not of
    // the shaping.
    const te::GlyphRef g = e->char_cell(0, 20, U'H')->glyphs[0];
    const auto plain = e->glyph_cell(20, 0, g), ringed = e->glyph_cell(20, 1, g);
    ASSERT_TRUE(plain && ringed);
    EXPECT_EQ(ringed->width, plain->width + 4);
    EXPECT_EQ(ringed->height, plain->height + 4);
    EXPECT_EQ(ringed->left, plain->left - 2);
    EXPECT_EQ(ringed->top, plain->top + 2);
    // The plain and the outlined image are separate cells that exist side by side.
    EXPECT_EQ(e->cells_rasterized, 2u);
}

TEST(TextEngine, AFullSheetRefusesCellsForTheFrameWithOneWarning) {
    EngineFixture f;
    auto e = f.engine();
    e->ensure_str(0, 40, 0, "A");
    // Moves the cursor by hand instead of filling the sheet with thousands of glyphs. The used
    // area in the warning follows from it: 2040 rows * 2048 = 4177920 texels.
    e->sheet.x = 0;
    e->sheet.y = 2040;  // a row near the bottom: no 40-pixel cell fits under it
    e->sheet.row_height = 1;
    // Two counts on purpose: the short text catches any such warning, the long one the exact
    // figures. Both rising by one proves that refusing "B" and "C" gave a single line.
    const size_t before = log_lines_with("ui_text: glyph sheet full (");
    const size_t full = log_lines_with("ui_text: glyph sheet full (4177920/4194304 texels, 2 cells)");
    e->ensure_str(0, 40, 0, "BC");
    EXPECT_TRUE(e->sheet_full);
    // Shaping goes on when the sheet is full: the character cells exist and can be measured, and
    // only their images are missing.
    EXPECT_FALSE(e->glyph_cell(40, 0, e->char_cell(0, 40, U'B')->glyphs[0]));
    EXPECT_FALSE(e->glyph_cell(40, 0, e->char_cell(0, 40, U'C')->glyphs[0]));
    EXPECT_EQ(log_lines_with("ui_text: glyph sheet full ("), before + 1);
    EXPECT_EQ(log_lines_with("ui_text: glyph sheet full (4177920/4194304 texels, 2 cells)"), full + 1);
}

}  // namespace
}  // namespace render2d_ui_text_engine_test_file

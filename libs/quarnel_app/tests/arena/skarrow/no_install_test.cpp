// The arena's notice without a game installation: what it says it looked in and how to point it at
// a Data folder or the generated installation, where it finds that installation, and the card its
// pixel font draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "quarnel_app/arena/skarrow/no_install.hpp"
#include "quarnel_app/arena/skarrow/notice_card.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace arena_skarrow_no_install_test_file {

namespace {

namespace ni = quarnel_app::skarrow::no_install;
namespace nc = quarnel_app::skarrow::notice_card;
using Paths = std::vector<std::filesystem::path>;

// Compares whole strings, so the two leading spaces of the indented path lines count and a partial
// match does not.
bool has_line(const std::vector<std::string>& lines, const std::string& text) {
    return std::ranges::find(lines, text) != lines.end();
}

// Each case feeds the same folders and optional installation to the notice and to the log line, so
// the two can't disagree about where the program looked.
TEST(NoInstallNotice, SaysWhereItLookedAndHowToNameADataFolder) {
    struct Case {
        const char* name;
        Paths looked_in;
        std::optional<std::filesystem::path> generated;
        std::vector<std::string> lines;  // lines the notice holds
        std::vector<std::string> log;    // parts of the log line
    };
    const Case cases[] = {
        {"the folders beside the program, a generated installation beside the build",
         {"/opt/k/Data", "/opt/k/Game/Data"},
         "/opt/build/fixture-installation/Data",
         {"Looked for a game's Data folder in:", "  /opt/k/Data", "  /opt/k/Game/Data",
          "  QUARNEL_DATA=/path/to/Data kelvane", "  QUARNEL_DATA=/opt/build/fixture-installation/Data"},
         {"looked in [\"/opt/k/Data\", \"/opt/k/Game/Data\"]", "set QUARNEL_DATA to a game's Data folder",
          "generated installation (/opt/build/fixture-installation/Data)"}},
        {"QUARNEL_DATA set but empty, no generated installation",
         {},
         std::nullopt,
         {"QUARNEL_DATA is set but empty, so no folder was looked in.",
          "or start it with `make run`, which uses the generated installation."},
         {"looked in []", "`make run`"}},
    };
    // Notice lines must match in full, while log parts are only searched for inside one long line.
    // Text between the parts may change freely, but the opening of both is fixed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = ni::notice_lines(c.looked_in, c.generated);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "No game installation found");
        for (const auto& l : c.lines) EXPECT_TRUE(has_line(lines, l)) << l;
        const auto log = ni::notice_log_line(c.looked_in, c.generated);
        EXPECT_TRUE(log.starts_with("skarrow: no game installation")) << log;
        for (const auto& part : c.log) EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
    }
}

// The path is worked out from the programs' folder: for <build>/src the answer is
// <build>/fixture-installation/Data. It is returned only once that folder exists, and an unknown
// programs' folder gives nullopt.
TEST(NoInstallNotice, FindsTheGeneratedInstallationOneLevelAboveThePrograms) {
    quarnel_app_test::TempDir build;
    const auto programs = build.path() / "src";
    std::filesystem::create_directories(programs);
    EXPECT_EQ(ni::generated_installation(programs), std::nullopt) << "not generated yet";
    std::filesystem::create_directories(build.path() / "fixture-installation" / "Data");
    EXPECT_EQ(ni::generated_installation(programs), build.path() / "fixture-installation" / "Data");
    EXPECT_EQ(ni::generated_installation(std::nullopt), std::nullopt);
}

TEST(NoInstallNotice, CardDrawsEachLineInItsInkOnAFramedPanel) {
    // The widest line has two characters and there are two lines, so the card is two cells plus a
    // margin on both sides in each direction.
    const std::vector<std::string> lines{"A", "i\x01"};
    for (uint32_t scale : {1u, 2u}) {
        SCOPED_TRACE(scale);
        const auto image = nc::card(lines, scale);
        ASSERT_EQ(image.desc.w, (2 + 2 * nc::kMargin) * nc::kCellWidth * scale);
        ASSERT_EQ(image.desc.h, (2 + 2 * nc::kMargin) * nc::kCellHeight * scale);
        ASSERT_EQ(image.data.size(), size_t(image.desc.w) * image.desc.h * 4);
        const auto at = [&](uint32_t x, uint32_t y) {
            // Pixels are four bytes each, stored row by row without padding. The size check above
            // keeps this index inside the data.
            const size_t i = (size_t(y) * image.desc.w + x) * 4;
            return std::array<uint8_t, 4>{image.data[i], image.data[i + 1], image.data[i + 2], image.data[i + 3]};
        };
        // One font pixel covers scale by scale image pixels, so (scale, scale) is the first pixel
        // inside a frame one font pixel thick.
        const auto border = at(0, 0), panel = at(scale, scale);
        EXPECT_NE(border, panel);
        // "A" in the title's gold: its top row is .###. in the first cell of the text.
        const uint32_t left = nc::kMargin * nc::kCellWidth * scale, top = nc::kMargin * nc::kCellHeight * scale;
        // With .###. the first column of the cell is empty and shows the panel, while the second,
        // one scaled pixel to the right, carries ink.
        const auto gold = at(left + 1 * scale, top);
        EXPECT_EQ(at(left, top), panel);
        EXPECT_NE(gold, panel);
        EXPECT_GT(gold[0], gold[2]) << "gold: more red than blue";
        // The second line's ink differs from the title's; a byte without a glyph draws a box.
        const uint32_t second = top + nc::kCellHeight * scale;
        const auto ink = at(left + 2 * scale, second + 2 * scale);  // the stem of "i"
        EXPECT_NE(ink, panel);
        EXPECT_NE(ink, gold);
        // The box fills its cell's top left pixel, where the A left its own empty, and takes the
        // ink of its line.
        EXPECT_EQ(at(left + nc::kCellWidth * scale, second), ink) << "the box's corner";
    }
    // Two different bytes without a glyph share the same box, and the font keeps lower and upper
    // case apart.
    EXPECT_EQ(nc::glyph('\x01'), nc::glyph('\x7f'));
    EXPECT_NE(nc::glyph('a'), nc::glyph('A'));
}

}  // namespace
}  // namespace arena_skarrow_no_install_test_file

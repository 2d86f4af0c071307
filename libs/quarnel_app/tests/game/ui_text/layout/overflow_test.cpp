// Cutting a text short with "...": the rows a box allows, the longest fitting cut, cuts only at
// token starts (never inside a colour code or a hyperlink opener), and the memo in front of it.
#include "quarnel_app/render2d/ui_text/layout/overflow.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_app/render2d/ui_text/markup.hpp"
#include "quarnel_app/tests/game/ui_text/layout/fixed_cells.hpp"

namespace game_ui_text_layout_overflow_test_file {

namespace {

namespace overflow = quarnel_app::ui_text::layout::overflow;
namespace measure = quarnel_app::ui_text::layout::measure;
namespace gpu = quarnel_app::ui_text::engine::gpu;
using quarnel_app::ui_text::layout::Box;
using quarnel_ui::widget::RegionHandle;
using namespace quarnel_app_tests::ui_text;

// Rows of four visible bytes each.
size_t rows_of_four(std::string_view t) {
    const size_t n = quarnel_app::ui_text::markup::visible_map(t).text.size();
    return (n + 3) / 4;
}

TEST(EllipsizeInBox, CutsAtTheLongestFittingTokenStart) {
    struct Case {
        const char* what;
        std::string text;
        float height, line_height;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"fits in two rows", "abcdefgh", 30, 14, std::nullopt},
        {"three rows into two: 30 high allows 2, not 3", "abcdefghij", 30, 14, "abcde..."},
        {"a box lower than a row allows one", "abcdefghij", 8, 14, "a..."},
        {"a colour code is kept whole or left out", "abc|cff112233defghij", 30, 14, "abc|cff112233de..."},
        {"a colour code right before the cut stays and colours the dots", "a|cff112233bcdefgh", 8, 14, "a|cff112233..."},
        {"a hyperlink opener is kept whole", "ab|Hitem:7|h[cdefgh]|h", 30, 14, "ab|Hitem:7|h[cd..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overflow::ellipsize_in_box(c.text, c.height, c.line_height, rows_of_four), c.result) << c.what;
}

TEST(EllipsizeInBox, TriesOnlyTokenStartsFromTheLastAndEndsWithDotsAlone) {
    const std::string text = "a|cff112233b|Hitem:7|h[x]|h";
    std::vector<std::string> asked;
    const auto result = overflow::ellipsize_in_box(text, 14, 14, [&](std::string_view t) {
        asked.emplace_back(t);
        return size_t(99);
    });
    EXPECT_EQ(result, std::optional<std::string>("..."));
    std::vector<std::string> expected{text};
    for (size_t cut : {25, 24, 23, 22, 12, 11, 1, 0}) expected.push_back(text.substr(0, cut) + "...");
    EXPECT_EQ(asked, expected);
}

// An atlas over fixed cells: 7 interface pixels per printable character, rows 12 high.
struct FixedAtlas {
    FixedCells cells;
    gpu::UiFontAtlas atlas;
    FixedAtlas() { atlas.engine = std::make_shared<gpu::LockedEngine>(std::move(cells.engine)); }
};

TEST(EllipsizeToFit, CutsWrappedTextAndRemembersTheCutPerRegion) {
    FixedAtlas f;
    const RegionHandle region{1, 0};
    // Four characters (28) fit 30 wide, two rows fit 30 high: "aaaa / bbbb / cccc" is one too many.
    const std::string text = "|cff00ff00aaaa bbbb cccc|r";
    const Box box{0, 0, 30, 30};
    EXPECT_EQ(measure::ellipsize_to_fit(f.atlas, region, text, box, {}), std::optional<std::string>("|cff00ff00aaaa b..."));
    EXPECT_EQ(f.atlas.memo.size(), 1u);

    // With every cell gone a new measurement would find that the text fits; the memo answers instead.
    f.atlas.lock()->char_cells.clear();
    EXPECT_EQ(measure::ellipsize_to_fit(f.atlas, region, text, box, {}), std::optional<std::string>("|cff00ff00aaaa b..."));
    EXPECT_EQ(measure::ellipsize_to_fit(f.atlas, region, text, Box{0, 0, 30, 31}, {}), std::nullopt) << "measured again";
    EXPECT_NE(f.atlas.memo.get(region, text, 30, 31, {}), nullptr) << "a fitting text is remembered too";

    // A box 1 wide or 1 high is never cut and leaves the memo alone.
    EXPECT_EQ(measure::ellipsize_to_fit(f.atlas, RegionHandle{2, 0}, text, Box{0, 0, 1, 30}, {}), std::nullopt);
    EXPECT_EQ(measure::ellipsize_to_fit(f.atlas, RegionHandle{2, 0}, text, Box{0, 5, 30, 6}, {}), std::nullopt);
    EXPECT_EQ(f.atlas.memo.size(), 1u);
}

TEST(EllipsizeToFit, DotsThatCannotShareARowGiveDotsAllTheSame) {
    FixedAtlas f;
    // 10 wide holds one character per row; 20 high allows one row, and "..." alone needs three.
    EXPECT_EQ(measure::ellipsize_to_fit(f.atlas, RegionHandle{1, 0}, "abcdef", Box{0, 0, 10, 20}, {}),
              std::optional<std::string>("..."));
}

}  // namespace
}  // namespace game_ui_text_layout_overflow_test_file

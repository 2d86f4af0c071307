// The ellipsis memo: which changes of text, box and font miss, and the bound that empties it.
#include "quarnel_app/render2d/ui_text/ellipsis_memo.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace render2d_ui_text_ellipsis_memo_test_file {

namespace {

using quarnel_app::ui_text::EllipsisMemo;
using quarnel_app::ui_text::layout::FontSpec;
using quarnel_ui::script::types::Outline;
using quarnel_ui::widget::RegionHandle;

TEST(EllipsisMemo, MatchesOnlyTheInputsItWasComputedFrom) {
    FontSpec base;
    base.size = 12;
    base.path = "Fonts\\ARIALN.TTF";
    const RegionHandle region{3, 1};
    struct Case {
        const char* what;
        RegionHandle region;
        std::string text;
        float width, height;
        FontSpec font;
        bool hit;
    };
    // Each variation starts from a fresh copy of the stored font with one change made to it, so a
    // case that misses names the single field that caused the miss.
    auto font = [&](auto change) {
        FontSpec f = base;
        change(f);
        return f;
    };
    // The size tolerance lies between the two widths tried here: 10.000001 still matches the
    // stored 10, while 10.00002 does not. The gradient has no part in the match, though it belongs
    // to the same FontSpec whose size, path and outline do.
    const Case cases[] = {
        {"the same inputs", region, "text", 10, 20, base, true},
        {"a box wider by 0.000001", region, "text", 10.000001f, 20, base, true},
        {"another gradient", region, "text", 10, 20, font([](FontSpec& f) { f.gradient = {{1, 2}}; }), true},
        {"another region", RegionHandle{3, 2}, "text", 10, 20, base, false},
        {"another text", region, "texts", 10, 20, base, false},
        {"a box wider by 0.00002", region, "text", 10.00002f, 20, base, false},
        {"a box higher by 0.00002", region, "text", 10, 20.00002f, base, false},
        {"a not-a-number width", region, "text", std::numeric_limits<float>::quiet_NaN(), 20, base, false},
        {"another size", region, "text", 10, 20, font([](FontSpec& f) { f.size = 13; }), false},
        {"no size", region, "text", 10, 20, font([](FontSpec& f) { f.size.reset(); }), false},
        {"no path", region, "text", 10, 20, font([](FontSpec& f) { f.path.reset(); }), false},
        {"an empty path", region, "text", 10, 20, font([](FontSpec& f) { f.path = ""; }), false},
        {"another outline", region, "text", 10, 20, font([](FontSpec& f) { f.outline = Outline::Thick; }), false},
    };
    EllipsisMemo memo;
    // All cases are compared with this one entry. The loop only calls get, so a miss must not
    // disturb the entry for the cases after it.
    memo.put(region, "text", 10, 20, base, std::string("te..."));
    for (const Case& c : cases) {
        const auto* found = memo.get(c.region, c.text, c.width, c.height, c.font);
        EXPECT_EQ(found != nullptr, c.hit) << c.what;
        if (found) {
            EXPECT_EQ(*found, std::optional<std::string>("te...")) << c.what;
        }
    }
    // A remembered "fits" is a hit that holds none; a miss leaves the stale entry for the next put.
    memo.put(region, "short", 10, 20, base, std::nullopt);
    // The result has two layers: a null pointer means nothing is remembered for these inputs, and
    // a pointer to an empty optional means the text is known to need no shortening.
    const auto* fits = memo.get(region, "short", 10, 20, base);
    ASSERT_NE(fits, nullptr);
    EXPECT_FALSE(fits->has_value());
    EXPECT_EQ(memo.get(region, "text", 10, 20, base), nullptr) << "one entry per region, the latest";
    EXPECT_EQ(memo.size(), 1u);
}

TEST(EllipsisMemo, APutAtTheBoundEmptiesTheMemoFirst) {
    EllipsisMemo memo;
    // Every index is a region of its own, so no put replaces an earlier entry and the count
    // reaches the bound exactly. Filling up to the bound loses nothing, as the first region is
    // still found afterwards.
    for (uint32_t i = 0; i < quarnel_app::ui_text::kEllipsisMemoBound; ++i)
        memo.put(RegionHandle{i, 0}, "t", 10, 10, {}, std::nullopt);
    EXPECT_EQ(memo.size(), quarnel_app::ui_text::kEllipsisMemoBound);
    EXPECT_NE(memo.get(RegionHandle{0, 0}, "t", 10, 10, {}), nullptr);
    // This put finds the memo full, drops all entries and then stores its own, which leaves one
    // entry and not bound + 1.
    memo.put(RegionHandle{9999, 0}, "u", 10, 10, {}, std::string("..."));
    EXPECT_EQ(memo.size(), 1u);
    EXPECT_EQ(memo.get(RegionHandle{0, 0}, "t", 10, 10, {}), nullptr);
    EXPECT_NE(memo.get(RegionHandle{9999, 0}, "u", 10, 10, {}), nullptr);
}

}  // namespace
}  // namespace render2d_ui_text_ellipsis_memo_test_file

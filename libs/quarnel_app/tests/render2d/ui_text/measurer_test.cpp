// The interface's text measurer over the fixture installation's interface fonts (DejaVu files under
// the game's font paths): the height a request is measured at, the scales that turn request units
// into the engine's pixels and back, wrapped and one-line widths, an edit box's caret metrics, and
// the measurer the script host owns.
#include "quarnel_app/render2d/ui_text/measurer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "quarnel_app/tests/render2d/ui_text/fonts_fixture.hpp"

namespace render2d_ui_text_measurer_test_file {

namespace {

namespace measurer = quarnel_app::ui_text::measurer;
namespace measure = quarnel_app::ui_text::layout::measure;
namespace layout = quarnel_app::ui_text::layout;
namespace te = quarnel_app::ui_text::engine;
using quarnel_ui::script::measure::EditBoxAdvances;
using quarnel_ui::script::measure::TextMeasure;
using quarnel_ui::script::measure::TextSize;
using quarnel_ui::script::types::EditBoxAdvanceRequest;
using quarnel_ui::script::types::MeasureRequest;
using quarnel_ui::script::types::Outline;

// NaN fails every ordered comparison, so a guard written as "scale <= 0" would let it through; the
// tests of unusable scales feed it beside zero and negative numbers.
constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
// Seven words in 33 characters: the spaces give places to break at a width of 60, and the
// character count fixes how many advances an edit box gets back.
const std::string kLong = "one two three four five six seven";

using ui_text_testing::Fonts;

// The size is in the engine's pixels, so callers multiply the request's height by the scales
// before they call. Without a path the spec keeps its default face.
layout::FontSpec sized(float size, Outline outline = Outline::None, std::optional<std::string> path = std::nullopt) {
    layout::FontSpec font;
    font.size = size;
    font.path = std::move(path);
    font.outline = outline;
    return font;
}

// Takes its own copy, so the measured advances stay as they were. The divisors used here are 1 and
// 2, which divide a float exactly, so the result can be compared with plain equality.
std::vector<float> divided(std::vector<float> x, float by) {
    for (float& v : x) v /= by;
    return x;
}

// Each expectation is built the long way: pick the height, multiply by both scales, measure at
// that pixel size, then divide the result by the same product. With no font height and scales of
// 1.5 and 2, the text is measured at 12 * 3 = 36 pixels and its height comes back as 12.
TEST(MeasureRequest, MeasuresAtTheRequestHeightTimesBothScales) {
    struct Case {
        const char* what;
        std::optional<float> font_height, text_height;
        float ui_scale, request_scale;
        float measured_at;  // the interface height before the scales
        std::optional<std::string> file;
        Outline outline;
    };
    // The limit of 32 applies to a font height alone; a text height replaces the font height and
    // skips the limit. In the fifth row 8 wins over 20, is measured at 8 * 2 = 16 pixels and is
    // reported as 8 again.
    const Case cases[] = {
        {"no font height: 12", std::nullopt, std::nullopt, 1, 1, 12, std::nullopt, Outline::None},
        {"a font height as it is", 20, std::nullopt, 1, 1, 20, std::nullopt, Outline::None},
        {"a font height of 40 is limited to 32", 40, std::nullopt, 1, 1, 32, std::nullopt, Outline::None},
        {"an explicit text height is taken as it is", 40, 40, 1, 1, 40, std::nullopt, Outline::None},
        {"a small explicit text height wins too", 20, 8, 2, 1, 8, std::nullopt, Outline::None},
        {"the two scales multiply", std::nullopt, std::nullopt, 1.5f, 2, 12, std::nullopt, Outline::None},
        {"the font file is the request's", 14, std::nullopt, 1, 1, 14, "Fonts\\ARIALN.TTF", Outline::None},
        {"the outline is the request's", 14, std::nullopt, 1, 1, 14, std::nullopt, Outline::Thick},
    };
    Fonts fonts;
    auto engine = fonts.engine();
    for (const Case& c : cases) {
        MeasureRequest request{.text = "Hello, world", .font_file = c.file, .font_height = c.font_height,
                               .text_height = c.text_height, .scale = c.request_scale, .outline = c.outline};
        const TextSize got = measurer::measure_request(*engine, c.ui_scale, request);
        const float s = c.ui_scale * c.request_scale;
        const measure::TextSize drawn =
            measure::measure_text(*engine, request.text, false, 0, sized(c.measured_at * s, c.outline, c.file));
        // Nothing wraps here, so the third member, the one-line width, has to equal the first.
        EXPECT_EQ(got, (TextSize{drawn.width / s, drawn.height / s, drawn.width / s})) << c.what;
        // The comparison above goes through the layout's measure on both sides; this one pins the
        // height to a plain number, so an error shared by both sides would still show.
        EXPECT_EQ(got.height, c.measured_at) << c.what;
    }
    // The font file and the outline reach the glyphs, not only the comparison above.
    const auto width_with = [&](std::optional<std::string> file, Outline outline) {
        // No font height is given, so both calls measure at the default of 12, and only the file
        // or the outline can change the width.
        return measurer::measure_request(*engine, 1, {.text = "Hill", .font_file = file, .outline = outline}).width;
    };
    EXPECT_NE(width_with("Fonts\\ARIALN.TTF", Outline::None), width_with(std::nullopt, Outline::None));
    EXPECT_GT(width_with(std::nullopt, Outline::Thick), width_with(std::nullopt, Outline::None));
}

// The wrap width is in request units like the results, so it is multiplied by the scales too: 60
// at scale 2 wraps at 120 pixels, with the font at 24.
TEST(MeasureRequest, WrapsAtTheScaledWidthAndGivesTheOneLineWidthApart) {
    Fonts fonts;
    auto engine = fonts.engine();
    const float s = 2;  // interface scale 1 times request scale 2
    const layout::FontSpec font = sized(12 * s);
    const measure::TextSize one_line = measure::measure_text(*engine, kLong, false, 0, font);

    const TextSize wrapped = measurer::measure_request(*engine, 1, {.text = kLong, .wraps = true, .wrap_width = 60, .scale = s});
    const measure::TextSize rows = measure::measure_text(*engine, kLong, true, 60 * s, font);
    // The first two members come from the wrapped rows and the third from a separate unwrapped
    // measure, so a caller learns both what the text takes up and what it would need on one line.
    EXPECT_EQ(wrapped, (TextSize{rows.width / s, rows.height / s, one_line.width / s}));
    EXPECT_LT(wrapped.width, wrapped.string_width);
    // One row is exactly 12 high, so anything above it shows that a second row was opened.
    EXPECT_GT(wrapped.height, 12);

    // Text narrower than the wrap width reports its own width, not the 60 it was offered.
    const TextSize fits = measurer::measure_request(*engine, 1, {.text = "Hi", .wraps = true, .wrap_width = 60, .scale = s});
    EXPECT_EQ(fits.width, fits.string_width);
    EXPECT_EQ(fits.height, 12);

    const TextSize unwrapped = measurer::measure_request(*engine, 1, {.text = kLong, .wraps = false, .wrap_width = 60, .scale = s});
    EXPECT_EQ(unwrapped, (TextSize{one_line.width / s, 12, one_line.width / s})) << "a wrap width without the flag";
}

// Glyph size is the limited font height times both scales, while the box width takes the interface
// scale only. In the last row glyphs are 10 * 1.5 * 2 = 30 pixels and the box is 45 * 2 = 90
// pixels wide.
TEST(EditBoxAdvances, SizeGlyphsWithTheRequestScaleButTheBoxWithTheInterfaceScale) {
    struct Case {
        const char* what;
        float ui_scale, request_scale;
        std::optional<float> font_height, wrap_width;
        float glyph_size;  // device pixels per interface pixel is 1 here
    };
    const Case cases[] = {
        {"single line at request scale 2", 1, 2, std::nullopt, std::nullopt, 24},
        {"a font height of 40 is limited to 32", 1, 1, 40, std::nullopt, 32},
        {"multi-line at request scale 2: the box width stays", 1, 2, std::nullopt, 60, 24},
        {"multi-line at interface scale 2: the box width doubles", 2, 1, std::nullopt, 60, 24},
        {"both scales", 2, 1.5f, 10, 45, 30},
    };
    Fonts fonts;
    auto engine = fonts.engine();
    for (const Case& c : cases) {
        const EditBoxAdvanceRequest request{.text = kLong, .font_height = c.font_height, .wrap_width = c.wrap_width,
                                            .scale = c.request_scale};
        const EditBoxAdvances got = measurer::editbox_advances(*engine, c.ui_scale, request);
        const layout::FontSpec font = sized(c.glyph_size);
        // Only the interface scale is divided out. The request's scale stays in the advances, so
        // at request scale 2 the caret steps are those of 24-pixel glyphs.
        EXPECT_EQ(got.advances, divided(measure::line_advances(*engine, kLong, font), c.ui_scale)) << c.what;
        // Without a wrap width the box is a single line: one row starting at 0, and a line height
        // of 0 in place of a measured one.
        if (!c.wrap_width) {
            EXPECT_EQ(got.row_starts, std::vector<size_t>{0}) << c.what;
            EXPECT_EQ(got.line_height, 0) << c.what;
            continue;
        }
        const measure::LineRows rows = measure::line_rows(*engine, kLong, *c.wrap_width * c.ui_scale, font);
        // Makes sure the text really wraps; with a single row the comparison of row starts below
        // would hold for almost any box width.
        EXPECT_GT(rows.starts.size(), 1u) << c.what;
        EXPECT_EQ(got.row_starts, rows.starts) << c.what;
        // As with the advances, the request's scale stays in: the last row gives 30 / 2 = 15, not
        // the font height of 10.
        EXPECT_EQ(got.line_height, c.glyph_size / c.ui_scale) << c.what;
    }
    // The box width is not multiplied by the request's scale: at twice the width the rows differ.
    const EditBoxAdvanceRequest doubled{.text = kLong, .wrap_width = 60, .scale = 2};
    EXPECT_NE(measurer::editbox_advances(*engine, 1, doubled).row_starts,
              measure::line_rows(*engine, kLong, 120, sized(24)).starts);
}

// Results are divided by the scales, so zero or NaN would spread infinities or NaN into the
// caller's layout. The answer has to be an empty size instead, whichever of the two scales is at
// fault.
TEST(MeasureRequest, AScaleThatCannotDrawMeasuresNothing) {
    Fonts fonts;
    auto engine = fonts.engine();
    for (const auto& [ui_scale, request_scale] : {std::pair{1.0f, 0.0f}, {1.0f, -1.0f}, {1.0f, kNotANumber}, {0.0f, 1.0f}}) {
        EXPECT_EQ(measurer::measure_request(*engine, ui_scale, {.text = "abc", .scale = request_scale}), TextSize{})
            << ui_scale << " x " << request_scale;
    }
    for (const float ui_scale : {0.0f, -2.0f, kNotANumber}) {
        const EditBoxAdvances got = measurer::editbox_advances(*engine, ui_scale, {.text = "abc", .wrap_width = 50});
        // The shape of the answer is kept: "abc" still has 3 + 1 advances and one row starting at
        // 0, so code that indexes them by character stays in range.
        EXPECT_EQ(got, (EditBoxAdvances{{0, 0, 0, 0}, {0}, 0})) << ui_scale;
    }
}

TEST(AtlasMeasurer, AnswersThroughTheInterfaceUnderTheEnginesLock) {
    Fonts fonts;
    // Held by the interface type, so the calls below go through TextMeasure as a script host's
    // would. The 1.5 is the interface scale that the free functions take as an argument.
    std::unique_ptr<TextMeasure> owned = std::make_unique<measurer::AtlasMeasurer>(fonts.atlas->engine, 1.5f);
    const MeasureRequest text{.text = kLong, .font_height = 14, .wraps = true, .wrap_width = 80, .scale = 2};
    const EditBoxAdvanceRequest box{.text = kLong, .font_height = 14, .wrap_width = 80, .scale = 2};

    const TextSize size = owned->measure(text);
    const EditBoxAdvances advances = owned->editbox_advances(box);
    // The assertion leaves the test on failure, so the unlock below runs only on a mutex that was
    // really taken.
    ASSERT_TRUE(fonts.atlas->engine->mutex.try_lock()) << "the lock is given back";
    fonts.atlas->engine->mutex.unlock();

    auto engine = fonts.engine();
    EXPECT_EQ(size, measurer::measure_request(*engine, 1.5f, text));
    EXPECT_EQ(advances, measurer::editbox_advances(*engine, 1.5f, box));
    // One advance for each of the 33 characters and one more, 34 in all.
    EXPECT_EQ(advances.advances.size(), kLong.size() + 1);
}

}  // namespace
}  // namespace render2d_ui_text_measurer_test_file

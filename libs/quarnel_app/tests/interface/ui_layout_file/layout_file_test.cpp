// The window layout file's text: numbers, the rendered file, the lenient reader, and the restore of
// records onto the frames of a live interface.
#include "quarnel_app/interface/ui_layout/layout_file.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_app::ui_layout {
namespace {

// Values are printed with the fewest digits that still read back as the same float, padded with
// zeros and never in exponent form. So 0.1f gives 0.1, and 3e20f gives a 3 and twenty zeros,
// although no float holds exactly that number.
TEST(LayoutFileText, NumbersAreShortestPlainDecimals) {
    struct Case {
        float value;
        std::string_view text;
    };
    const Case cases[] = {
        {12, "12"}, {-3.5f, "-3.5"}, {0.1f, "0.1"}, {0, "0"}, {-0.0f, "-0"}, {1e-7f, "0.0000001"},
        {3e20f, "300000000000000000000"}, {16777216, "16777216"}, {1.0f / 3.0f, "0.33333334"},
    };
    for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.text;
    // Every float reads back bit for bit through the file.
    for (const float v : {0.1f, 1.0f / 3.0f, -123.456f, 1e-30f, std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min()}) {
        // The value travels as a width, which the reader stores in size.first; the height is
        // size.second.
        const ParsedLayout back = parse("Frame: F\nW: " + number_text(v) + "\n");
        ASSERT_EQ(back.records.size(), 1u);
        // Comparing bits leaves no room for rounding. The smallest denormal, about 1.4e-45, would
        // fail here if the writer or the reader flushed it to zero.
        EXPECT_EQ(std::bit_cast<uint32_t>(back.records[0].size.first), std::bit_cast<uint32_t>(v)) << number_text(v);
    }
}

TEST(LayoutFileText, RendersHeaderThenRecordsInTheirOrder) {
    // The length is pinned, so any edit to the header text has to change this number too.
    EXPECT_EQ(kLayoutHeader.size(), 373u);
    // The record and the file order a point differently. The record holds point, relative point,
    // relative frame; the line puts the frame in the middle, so BOTTOMRIGHT, CENTER, UIParent
    // becomes "BOTTOMRIGHT UIParent CENTER". An absent relative frame is written as "-".
    const std::vector<FrameLayout> records = {
        {"Bags", {{"TOPLEFT", "TOPLEFT", std::nullopt, 10, -20}, {"BOTTOMRIGHT", "CENTER", "UIParent", -3.5f, 0.1f}},
         {200, 150.5f}},
        {"Naked", {}, {0, 0}},
    };
    EXPECT_EQ(render(records), std::string(kLayoutHeader) +
                                   "Frame: Bags\nW: 200\nH: 150.5\n"
                                   "Point: TOPLEFT - TOPLEFT 10 -20\n"
                                   "Point: BOTTOMRIGHT UIParent CENTER -3.5 0.1\n"
                                   "Frame: Naked\nW: 0\nH: 0\n");
    EXPECT_EQ(parse(render(records)).records, records) << "the file reads back as written";
    // The rendered text includes the header, so this also proves that the reader passes over the
    // header without a complaint.
    EXPECT_TRUE(parse(render(records)).warnings.empty());
}

TEST(LayoutFileText, ReaderSkipsWhatItCannotUse) {
    // Repeated keys overwrite each other within a record: W goes from abc (0) to +7, and H from 40
    // through nan to 40 again. The nameless Frame line opens no record, which is why the last two
    // values still land in Bags.
    const ParsedLayout parsed = parse(
        "W: 99\n"                      // before the first Frame line
        "no colon here\n"
        "  frame :  Bags  \r\n"        // keys in any ASCII case, values trimmed, CR dropped
        "w: abc\n"                     // unparsable number: 0
        "h: 40\n"
        "Colour: red\n"                // unknown key
        "# Point: TOPLEFT - TOPLEFT 1 1\n"
        "POINT: TOPLEFT UIParent TOPLEFT 10\n"
        "point: TOPLEFT - TOPLEFT ten 0\n"
        "Point:  TOPLEFT   -  TOPLEFT  10   -20 \n"
        "Point: LEFT - LEFT 0 inf\n"    // non-finite numbers would poison the layout
        "H: nan\n"
        "Frame:\n"                     // empty name: ignored, later keys go on to Bags
        "W: +7\n"
        "H: 40\n");
    ASSERT_EQ(parsed.records.size(), 1u);
    const FrameLayout want{"Bags", {{"TOPLEFT", "TOPLEFT", std::nullopt, 10, -20}}, {7, 40}};
    EXPECT_EQ(parsed.records[0], want);
    // Only Point lines are reported, in file order and quoted in their own letter case. A line
    // with four fields instead of five is malformed; one with five fields but a bad number has
    // unparsable offsets. The other unusable lines are dropped silently.
    EXPECT_EQ(parsed.warnings,
              (std::vector<std::string>{"layout: malformed Point line ignored: POINT: TOPLEFT UIParent TOPLEFT 10",
                                        "layout: Point line with unparsable offsets ignored: point: TOPLEFT - "
                                        "TOPLEFT ten 0",
                                        "layout: Point line with unparsable offsets ignored: Point: LEFT - LEFT 0 "
                                        "inf"}));
    // 1e39 lies above the largest float, about 3.4e38, and 1e-50 below the smallest denormal. Both
    // sizes end as 0, each for its own reason.
    EXPECT_EQ(parse("Frame: F\nW: 1e39\nH: 1e-50\n").records.at(0).size, (std::pair<float, float>{0, 0}))
        << "out of range reads as unparsable, too small as zero";
}

// A bare interface with a few frames placed by script.
struct Scene {
    quarnel_ui::script::UiScript host = std::move(*quarnel_ui::script::UiScript::create());

    Scene() {
        // Mover may be moved and resized, Fixed neither, and Anchor exists only as a target for
        // relative points. The tests rely on these flags and on the sizes 100 by 50 and 30 by 30.
        run("local f = CreateFrame('Frame', 'Mover') f:SetMovable(true) f:SetResizable(true) "
            "f:SetWidth(100) f:SetHeight(50) f:SetPoint('CENTER', nil, 'CENTER', 0, 0) "
            "local g = CreateFrame('Frame', 'Fixed') g:SetWidth(30) g:SetHeight(30) "
            "g:SetPoint('TOP', nil, 'TOP', 0, 0) "
            "local h = CreateFrame('Frame', 'Anchor') h:SetPoint('LEFT', nil, 'LEFT', 0, 0)");
        // Taking the flag also clears it, so a later check sees only what the restore did and
        // nothing left over from this script.
        host.take_user_placed_change();
    }
    // ASSERT_TRUE needs a void function, and a failure returns from this helper only; the calling
    // test carries on.
    void run(std::string_view lua) {
        const auto ran = host.run(lua);
        ASSERT_TRUE(ran.has_value());
    }
    // Returns a copy, so a test can keep it as a snapshot and compare it after a restore. The name
    // must belong to an existing frame, since the lookup result is dereferenced directly.
    quarnel_ui::layout::LayoutInput input(std::string_view name) {
        const auto model = host.model_mut();
        return model->layout_inputs.at(*model->arena.lookup(name));
    }
    bool user_placed(std::string_view name) {
        const auto model = host.model_mut();
        return model->arena.frame(*model->arena.lookup(name))->user_placed;
    }
    // The result tells whether any frame's layout changed, not whether the records were well
    // formed.
    bool apply(const std::vector<FrameLayout>& records) {
        const auto model = host.model_mut();
        return apply_records(*model, records);
    }
};

TEST(LayoutRestore, PlacesAndSizesMovableFramesWithoutRaisingTheChangeFlag) {
    Scene s;
    ASSERT_TRUE(s.apply({{"Mover",
                          {{"TOPLEFT", "TOPLEFT", std::nullopt, 10, -20}, {"BOTTOMRIGHT", "topleft", "Anchor", 5, 6}},
                          {240, 0}}}));
    const quarnel_ui::layout::LayoutInput input = s.input("Mover");
    ASSERT_EQ(input.anchors.size(), 2u);
    // A record without a relative frame gets target 0, and TOPLEFT is point 0. BOTTOMRIGHT below
    // is point 8.
    EXPECT_EQ(input.anchors[0], (quarnel_ui::layout::Anchor{0, 10, -20, 0, 0})) << "the screen root";
    EXPECT_NE(input.anchors[1].target, 0u);
    EXPECT_EQ(input.anchors[1].point, 8);
    EXPECT_EQ(input.anchors[1].relative_point, 0) << "anchor names in any case";
    EXPECT_EQ(input.width, 240.0f);
    // The stored 0 replaces the scripted height of 50. A zero in one dimension is still a size to
    // apply; it does not mean "keep the old one".
    EXPECT_EQ(input.height, 0.0f) << "the record's size as a whole";
    EXPECT_TRUE(s.user_placed("Mover"));
    EXPECT_FALSE(s.host.take_user_placed_change());
    // This record differs from the first only in the letter case of the relative point, so that
    // spelling must not count as a change.
    EXPECT_FALSE(s.apply({{"Mover",
                           {{"TOPLEFT", "TOPLEFT", std::nullopt, 10, -20}, {"BOTTOMRIGHT", "TOPLEFT", "Anchor", 5, 6}},
                           {240, 0}}}))
        << "the same layout again changes nothing";
}

TEST(LayoutRestore, SkipsRecordsItCannotApplyWhole) {
    struct Case {
        std::string_view why;
        FrameLayout record;
    };
    // In the second case the first point is valid and only the second names a missing frame.
    // Neither that valid point nor the 10 by 10 size may be applied, because a record is taken
    // whole or not at all.
    const Case cases[] = {
        {"missing frame", {"Gone", {{"TOPLEFT", "TOPLEFT", std::nullopt, 1, 1}}, {10, 10}}},
        {"missing relative frame",
         {"Mover", {{"TOPLEFT", "TOPLEFT", std::nullopt, 1, 1}, {"LEFT", "LEFT", "Gone", 0, 0}}, {10, 10}}},
        {"unknown point", {"Mover", {{"MIDDLE", "TOPLEFT", std::nullopt, 1, 1}}, {10, 10}}},
        {"neither movable nor resizable", {"Fixed", {{"TOPLEFT", "TOPLEFT", std::nullopt, 1, 1}}, {10, 10}}},
        {"no size and no points", {"Mover", {}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps one record's effects from hiding another's.
        Scene s;
        const auto mover = s.input("Mover");
        const auto fixed = s.input("Fixed");
        EXPECT_FALSE(s.apply({c.record})) << c.why;
        EXPECT_EQ(s.input("Mover"), mover) << c.why;
        EXPECT_EQ(s.input("Fixed"), fixed) << c.why;
        // Gone has no frame to look up, so Mover is checked in its place.
        EXPECT_FALSE(s.user_placed(c.record.name == "Gone" ? "Mover" : c.record.name)) << c.why;
    }
}

TEST(LayoutRestore, MovableOnlyKeepsItsSizeAndResizableOnlyItsPlace) {
    Scene s;
    // After this Mover can only be moved and Fixed can only be resized, while each record below
    // carries both a place and a size.
    s.run("Mover:SetResizable(false) Fixed:SetResizable(true)");
    const auto fixed_anchors = s.input("Fixed").anchors;
    ASSERT_TRUE(s.apply({{"Mover", {{"TOP", "TOP", std::nullopt, 0, -5}}, {400, 400}},
                         {"Fixed", {{"TOP", "TOP", std::nullopt, 0, -5}}, {60, 70}}}));
    EXPECT_EQ(s.input("Mover").width, 100.0f);
    EXPECT_EQ(s.input("Mover").anchors.at(0).y, -5.0f);
    EXPECT_EQ(s.input("Fixed").width, 60.0f);
    EXPECT_EQ(s.input("Fixed").anchors, fixed_anchors);
}

}  // namespace
}  // namespace quarnel_app::ui_layout

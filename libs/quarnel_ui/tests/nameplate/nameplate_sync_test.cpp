// The plate pool's synchronisation on a real frame model: the parts of a new plate, the matching
// by unit with the lowest vacancy reused, writes limited to what changed, the bar's brightening,
// the level, skull and raid-icon cells, layout on a change of metrics, retirement and the events
// fired once the model is free.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "plate_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using nameplate::Plate;
using nameplate::PlateState;
using testing::plate_test_metrics;
using testing::plate_unit;
using testing::PlateHost;
using widget::FrameHandle;
using widget::RegionHandle;

// Returns a copy, so the handle to the model is released when the call ends and the result stays
// valid across later syncs.
types::RegionData region(PlateHost& h, RegionHandle handle) { return h.model()->region_data.at(handle); }

// Colours as bit patterns, for checks that must be exact: a plain comparison takes 0 and -0 as
// equal and would let a wrong sign pass.
std::array<uint32_t, 4> color_bits(const types::Color& c) {
    return {std::bit_cast<uint32_t>(c.r), std::bit_cast<uint32_t>(c.g), std::bit_cast<uint32_t>(c.b),
            std::bit_cast<uint32_t>(c.a)};
}

// Checks what a plate is made of straight after its first sync, before any layout is resolved.
TEST(NamePlateSync, ANewPlateIsAWorldSeatedButtonWithItsSixRegionsAndABar) {
    PlateHost h;
    h.sync({plate_unit(7)});
    ASSERT_EQ(h.host.nameplate_pool_len(), 1u);
    const Plate p = h.plate(0);
    auto m = h.model();
    const FrameHandle world = *m->arena.lookup("WorldFrame");
    const widget::Frame& frame = *m->arena.frame(p.frame);
    EXPECT_EQ(frame.kind, widget::FrameKind::Button);
    EXPECT_EQ(frame.name, std::nullopt);
    EXPECT_EQ(frame.parent, world);
    EXPECT_EQ(frame.strata, m->arena.frame(world)->strata);
    EXPECT_EQ(frame.level, 1);
    EXPECT_TRUE(frame.shown && frame.visible);
    // Both buttons are registered for their release, which is why a plate reacts to a right click
    // too. The names are copied into a vector to be compared in their stored order.
    const auto& clicks = std::get<widget::kinds::ButtonState>(frame.state).clicks;
    EXPECT_EQ(std::vector<std::string>(clicks.begin(), clicks.end()),
              (std::vector<std::string>{"LeftButtonUp", "RightButtonUp"}));
    EXPECT_TRUE(nameplate::is_world_seated(*m, p.frame));

    // One expected region. The kind decides which field of the region's data content is compared
    // with.
    struct Part {
        RegionHandle handle;
        uint8_t kind;
        uint8_t layer;
        const char* content;  // texture path or font
        bool hidden;
    };
    using namespace widget::draw_layer;
    using widget::region_kind::font_string, widget::region_kind::texture;
    // The rows stand in creation order and are matched by index with the frame's region list, so a
    // part made earlier or later fails here even if its own data is right. The glow, the skull and
    // the raid icon start hidden because this unit asks for none of them.
    const Part parts[] = {
        {p.border, texture, artwork, "Interface\\Tooltips\\Nameplate-Border", false},
        {p.glow, texture, highlight, "Interface\\Tooltips\\Nameplate-Glow", true},
        {p.name_text, font_string, overlay, "Fonts\\FRIZQT__.TTF", false},
        {p.level_text, font_string, overlay, "Fonts\\FRIZQT__.TTF", false},
        {p.skull_icon, texture, overlay, "Interface\\TargetingFrame\\UI-TargetingFrame-Skull", true},
        {p.raid_icon, texture, artwork, "Interface\\TargetingFrame\\UI-RaidTargetingIcons", true},
    };
    // A fatal check, since the loop indexes the frame's regions by the size of the table.
    ASSERT_EQ(frame.regions.size(), std::size(parts));
    for (size_t i = 0; i < std::size(parts); ++i) {
        SCOPED_TRACE(parts[i].content);
        EXPECT_EQ(frame.regions[i], parts[i].handle) << "creation order";
        const widget::Region& r = *m->arena.region(parts[i].handle);
        EXPECT_EQ(r.kind, parts[i].kind);
        EXPECT_EQ(r.layer, parts[i].layer);
        const types::RegionData& data = m->region_data.at(parts[i].handle);
        EXPECT_EQ(parts[i].kind == texture ? data.texture : data.font, parts[i].content);
        EXPECT_EQ(data.hidden, parts[i].hidden);
    }
    EXPECT_EQ(m->region_data.at(p.glow).blend_mode, types::BlendMode::Add);
    EXPECT_EQ(m->region_data.at(p.border).blend_mode, types::BlendMode::Blend);
    EXPECT_EQ(m->region_data.at(p.name_text).justify.vertical, justify::Vertical::Bottom);
    EXPECT_EQ(m->region_data.at(p.level_text).justify.vertical, justify::Vertical::Middle);
    EXPECT_EQ(m->region_data.at(p.name_text).justify.horizontal, justify::Horizontal::Center);

    // The bar is a child frame, not a region of the plate, so its fill is reached through the
    // bar's state and is not among the six regions above. Its value and maximum are the unit's
    // health, 50 of 100.
    const widget::Frame& bar = *m->arena.frame(p.bar);
    EXPECT_EQ(bar.kind, widget::FrameKind::StatusBar);
    EXPECT_EQ(bar.parent, p.frame);
    EXPECT_EQ(bar.level, 0) << "under the plate's border and texts";
    const auto& state = std::get<widget::kinds::StatusBarState>(bar.state);
    EXPECT_EQ(state.bar, p.bar_fill);
    EXPECT_EQ(state.max, 100.0f);
    EXPECT_EQ(state.value, 50.0f);
    EXPECT_EQ(m->region_data.at(p.bar_fill).texture, "Interface\\TargetingFrame\\UI-TargetingFrame-BarFill");
}

// The unit's point is the middle of the plate's top edge. With a plate of 100 by 20 at (200, 300),
// left is 200 - 50 = 150, right is 250, top is 300 and bottom is 280.
TEST(NamePlateSync, TheLayoutPlacesThePlateOverItsUnitAndItsPartsByTheMetrics) {
    PlateHost h;
    h.sync({plate_unit(7, 200, 300)});
    h.host.resolve();
    const Plate p = h.plate(0);
    auto m = h.model();
    // Both lookups use at(), which throws for a part that was given no rectangle instead of
    // answering an empty one.
    const auto rect = [&](FrameHandle f) { return m->frame_rects.at(f); };
    const auto region_rect = [&](RegionHandle r) { return m->region_rects.at(r); };
    // Rect: bottom, left, top, right.
    EXPECT_EQ(rect(p.frame), (layout::Rect{280, 150, 300, 250})) << "top centre at the unit's point";
    // The bar is inset by 4 on both sides, which leaves it 92 of the plate's 100 units.
    EXPECT_EQ(rect(p.bar), (layout::Rect{283, 154, 289, 246}));
    EXPECT_EQ(region_rect(p.border), rect(p.frame));
    // The corner is the plate's bottom right, (250, 280), so the centre is (242, 287) and the 10
    // by 10 icon reaches 5 to each side of it.
    EXPECT_EQ(region_rect(p.skull_icon), (layout::Rect{282, 237, 292, 247})) << "centred 8 left, 7 up of the corner";
    // The icon is 16 by 16 and centred on the plate's height: the middle of 282..298 is 290, as is
    // that of 280..300.
    EXPECT_EQ(region_rect(p.raid_icon), (layout::Rect{282, 134, 298, 150})) << "right edge on the plate's left";
    const types::RegionData& name = m->region_data.at(p.name_text);
    EXPECT_EQ(name.font_height, 12.0f);
    EXPECT_EQ(name.shadow, (types::Shadow{{0, 0, 0, 1}, 1, -1}));
    EXPECT_EQ(m->region_data.at(p.level_text).font_height, 10.0f);
    EXPECT_EQ(m->region_data.at(p.level_text).text, "60");
    EXPECT_EQ(name.text, "Unit 7");
}

// Units already bound keep their plates; the rest take vacancies from the lowest index up, in list
// order. Plates are never moved or destroyed here, so an index stays good for the whole test.
TEST(NamePlateSync, UnitsThatLeaveFreeTheirPlatesAndNewUnitsTakeTheLowestVacancy) {
    PlateHost h;
    h.sync({plate_unit(1), plate_unit(2), plate_unit(3)});
    EXPECT_EQ(h.host.nameplate_pool_len(), 3u);
    h.sync({plate_unit(3)});
    EXPECT_FALSE(h.plate(0).state.has_value());
    EXPECT_FALSE(h.plate(1).state.has_value());
    EXPECT_FALSE(h.shown(0));

    // The changed name tells a fresh write from text left over from the unit's earlier time in the
    // pool.
    PlateState back = plate_unit(2);
    back.name = "Back again";
    // Unit 3 stays on plate 2. Unit 4 is listed before unit 2 and takes plate 0, which leaves
    // plate 1 for unit 2; that it had this plate before plays no part.
    h.sync({plate_unit(3), plate_unit(4), back});
    EXPECT_EQ(h.host.nameplate_pool_len(), 3u) << "the pool grew no further";
    EXPECT_EQ(h.plate(0).state->guid, 4u) << "the lowest vacancy, not the returning unit's old plate";
    EXPECT_EQ(h.plate(1).state->guid, 2u);
    EXPECT_EQ(h.plate(2).state->guid, 3u);
    EXPECT_EQ(region(h, h.plate(1).name_text).text, "Back again");
    EXPECT_TRUE(h.shown(1)) << "every part set again";

    h.sync({});
    EXPECT_EQ(h.host.nameplate_pool_len(), 3u) << "an empty list keeps the pool";
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(h.plate(i).state.has_value());
}

// The second entry finds the plate that the first has just been given, so it updates that plate
// and takes no other.
TEST(NamePlateSync, AUnitListedTwiceKeepsOnePlateAndTheLaterEntryWins) {
    PlateHost h;
    PlateState later = plate_unit(5);
    later.name = "Later";
    later.health = 80;
    h.sync({plate_unit(5), later});
    EXPECT_EQ(h.host.nameplate_pool_len(), 1u);
    EXPECT_EQ(region(h, h.plate(0).name_text).text, "Later");
    const FrameHandle bar = h.plate(0).bar;
    EXPECT_EQ(std::get<widget::kinds::StatusBarState>(h.model()->arena.frame(bar)->state).value, 80.0f);
}

// Every output of the state is overwritten with a marker; a sync then rewrites exactly the outputs
// whose inputs changed.
struct Written {
    // All fields start false, so a case names only the outputs it expects to be rewritten.
    bool position = false;
    bool alpha = false;
    bool health = false;
    bool bar_color = false;
    bool name = false;
    // Read from the colour of the name's text, apart from the text itself, so hovering and
    // renaming can be told from each other.
    bool hover = false;
    bool level = false;
    bool raid_icon = false;
};

// The markers go straight into the model, behind the back of the state each plate remembers as
// applied. A sync therefore still takes the old values as being in place and leaves a marker alone
// unless the input behind it changed.
void mark_outputs(PlateHost& h, const Plate& p) {
    auto m = h.model();
    // Marking x is enough for both coordinates, because a change of y alone rewrites the whole
    // offset.
    m->layout_inputs[p.frame].anchors.at(0).x = -999;
    m->arena.frame_mut(p.frame)->alpha = -1;
    std::get<widget::kinds::StatusBarState>(m->arena.frame_mut(p.bar)->state).value = -1;
    m->region_data[p.bar_fill].vertex_color = {9, 9, 9, 9};
    m->region_data[p.name_text].text = "marker";
    m->region_data[p.name_text].text_color = {9, 9, 9, 9};
    m->region_data[p.level_text].text = "marker";
    m->region_data[p.raid_icon].tex_coords = types::TexCoords{types::TexCoords::Rect{9, 9, 9, 9}};
}

// An output counts as written when its marker is gone. This says nothing of whether the new value
// is right, and it needs the same markers as mark_outputs.
Written read_outputs(PlateHost& h, const Plate& p) {
    auto m = h.model();
    return Written{
        .position = m->layout_inputs[p.frame].anchors.at(0).x != -999,
        .alpha = m->arena.frame(p.frame)->alpha != -1,
        .health = std::get<widget::kinds::StatusBarState>(m->arena.frame(p.bar)->state).value != -1,
        .bar_color = m->region_data[p.bar_fill].vertex_color != types::Color{9, 9, 9, 9},
        .name = m->region_data[p.name_text].text != "marker",
        .hover = m->region_data[p.name_text].text_color != types::Color{9, 9, 9, 9},
        .level = m->region_data[p.level_text].text != "marker",
        .raid_icon = m->region_data[p.raid_icon].tex_coords != types::TexCoords{types::TexCoords::Rect{9, 9, 9, 9}},
    };
}

// Each case syncs a unit, marks the outputs, changes one input and syncs again. Several inputs may
// share an output: highlight rewrites the bar's colour, health_max the bar's value, and
// level_color belongs to the level. A raid index with the icon off rewrites nothing, and a name is
// compared by its content, so a new string with the same bytes is no change.
TEST(NamePlateSync, OnlyWhatDiffersFromTheAppliedStateIsWritten) {
    struct Case {
        const char* change;
        std::function<void(PlateState&)> edit;
        Written written;
    };
    const Case cases[] = {
        {"nothing", [](PlateState&) {}, {}},
        {"x", [](PlateState& s) { s.x += 1; }, {.position = true}},
        {"y", [](PlateState& s) { s.y -= 1; }, {.position = true}},
        {"alpha", [](PlateState& s) { s.alpha = 0.5f; }, {.alpha = true}},
        {"health", [](PlateState& s) { s.health = 10; }, {.health = true}},
        {"health_max", [](PlateState& s) { s.health_max = 200; }, {.health = true}},
        {"bar_color", [](PlateState& s) { s.bar_color[2] = 0.5f; }, {.bar_color = true}},
        {"highlight", [](PlateState& s) { s.highlight = true; }, {.bar_color = true}},
        {"name", [](PlateState& s) { s.name += "!"; }, {.name = true}},
        {"name of the same bytes", [](PlateState& s) { s.name = std::string("Unit ") + "1"; }, {}},
        {"hovered", [](PlateState& s) { s.hovered = true; }, {.hover = true}},
        {"level", [](PlateState& s) { s.level = 61; }, {.level = true}},
        {"level_color", [](PlateState& s) { s.level_color[0] = 0; }, {.level = true}},
        {"raid icon on", [](PlateState& s) { s.show_raid_icon = true; }, {.raid_icon = true}},
        {"raid index without the icon", [](PlateState& s) { s.raid_icon_index = 3; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        PlateHost h;
        h.sync({plate_unit(1)});
        const Plate p = h.plate(0);
        mark_outputs(h, p);
        // Read after the marking, so that only what the second sync does can move it.
        const uint64_t epoch = h.model()->layout_epoch;
        // Built anew with the same values as the applied state, so the edit is the only
        // difference.
        PlateState next = plate_unit(1);
        c.edit(next);
        h.sync({next});
        const Written w = read_outputs(h, p);
        EXPECT_EQ(w.position, c.written.position);
        EXPECT_EQ(w.alpha, c.written.alpha);
        EXPECT_EQ(w.health, c.written.health);
        EXPECT_EQ(w.bar_color, c.written.bar_color);
        EXPECT_EQ(w.name, c.written.name);
        EXPECT_EQ(w.hover, c.written.hover);
        EXPECT_EQ(w.level, c.written.level);
        EXPECT_EQ(w.raid_icon, c.written.raid_icon);
        // Only the unedited case promises an unmoved epoch; nothing is claimed about it for the
        // others.
        if (std::string_view(c.change) == "nothing") {
            EXPECT_EQ(h.model()->layout_epoch, epoch) << "a steady scene";
        }
    }
}

// The factor is 51/43, about 1.186, applied to red, green and blue but not to alpha. Red at 1
// becomes 1.186 and must not be cut back to 1, green goes from 0.5 to 0.593 and blue from 0.25 to
// 0.297.
TEST(NamePlateSync, AHighlightBrightensTheBarByFiftyOneFortyThirdsUnclamped) {
    PlateHost h;
    PlateState unit = plate_unit(1);
    unit.bar_color = {1, 0.5f, 0.25f};
    unit.highlight = true;
    h.sync({unit});
    const float k = std::bit_cast<float>(std::bit_cast<uint32_t>(1.1860465f));
    EXPECT_EQ(color_bits(region(h, h.plate(0).bar_fill).vertex_color),
              color_bits(types::Color{1 * k, 0.5f * k, 0.25f * k, 1}));
    // Without the highlight the colour comes from the unit again, to the exact value, and is not
    // divided back from the brightened one.
    unit.highlight = false;
    h.sync({unit});
    EXPECT_EQ(region(h, h.plate(0).bar_fill).vertex_color, (types::Color{1, 0.5f, 0.25f, 1}));
}

// The skull takes the place of the number: level 70 with a skull shows the skull alone. A unit
// with neither a level nor a skull shows nothing there.
TEST(NamePlateSync, TheLevelTheSkullAndTheRaidIconCells) {
    struct LevelCase {
        std::optional<uint32_t> level;
        bool skull;
        bool level_shown, skull_shown;
    };
    const LevelCase levels[] = {
        {std::nullopt, false, false, false},
        {std::nullopt, true, false, true},
        {70, true, false, true},
        {12, false, true, false},
    };
    for (const LevelCase& c : levels) {
        // Gives each row a number of its own: 70 with a skull is 701, 12 without is 120, and the
        // two rows without a level are 0 and 1.
        SCOPED_TRACE(c.level.value_or(0) * 10 + c.skull);
        PlateHost h;
        PlateState unit = plate_unit(1);
        unit.level = c.level;
        unit.show_skull = c.skull;
        unit.level_color = {0.25f, 1, 0};
        h.sync({unit});
        const Plate p = h.plate(0);
        EXPECT_EQ(!region(h, p.level_text).hidden, c.level_shown);
        EXPECT_EQ(!region(h, p.skull_icon).hidden, c.skull_shown);
        // Text and colour are compared only while the number is shown; what a hidden one holds is
        // left open.
        if (c.level_shown) {
            EXPECT_EQ(region(h, p.level_text).text, std::to_string(*c.level));
            EXPECT_EQ(region(h, p.level_text).text_color, (types::Color{0.25f, 1, 0, 1}));
        }
    }

    struct IconCase {
        uint8_t index;
        types::TexCoords::Rect cell;  // left, right, top, bottom
    };
    // The cells are a quarter of the texture wide and high, four to a row. Index 5 is column 5 % 4
    // = 1 and row 5 / 4 = 1, so it spans 0.25..0.5 both ways.
    const IconCase icons[] = {
        {0, {0, 0.25f, 0, 0.25f}},
        {3, {0.75f, 1, 0, 0.25f}},
        {5, {0.25f, 0.5f, 0.25f, 0.5f}},
        {7, {0.75f, 1, 0.25f, 0.5f}},
    };
    // All the indices go through one plate, so each step after the first changes the cell of an
    // icon that is already showing.
    PlateHost h;
    PlateState unit = plate_unit(1);
    unit.show_raid_icon = true;
    for (const IconCase& c : icons) {
        SCOPED_TRACE(int(c.index));
        unit.raid_icon_index = c.index;
        h.sync({unit});
        const types::RegionData icon = region(h, h.plate(0).raid_icon);
        EXPECT_FALSE(icon.hidden);
        EXPECT_EQ(icon.tex_coords, types::TexCoords{c.cell});
    }
    unit.show_raid_icon = false;
    h.sync({unit});
    EXPECT_TRUE(region(h, h.plate(0).raid_icon).hidden);
}

// The unit stays the same while the metrics change, which keeps the work of layout apart from that
// of the unit's state.
TEST(NamePlateSync, NewMetricsAloneLayOutEveryPlateVacantOnesIncluded) {
    PlateHost h;
    h.sync({plate_unit(1), plate_unit(2)});
    h.sync({plate_unit(1)});  // plate 1 is vacant now
    h.host.resolve();
    EXPECT_EQ(h.take_log(), "");
    mark_outputs(h, h.plate(0));
    nameplate::PlateMetrics bigger = plate_test_metrics();
    bigger.plate_width = 150;
    bigger.name_height = 14;
    h.sync({plate_unit(1)}, bigger);
    for (size_t i = 0; i < 2; ++i) {
        // A fatal check, because the next line reads through the optional. Each plate keeps the
        // metrics it was last laid out with, and the following sync compares against these.
        ASSERT_TRUE(h.plate(i).laid_out_with.has_value());
        EXPECT_TRUE(nameplate::same_metrics(*h.plate(i).laid_out_with, bigger)) << i;
        const FrameHandle frame = h.plate(i).frame;
        EXPECT_EQ(h.model()->layout_inputs.at(frame).width, 150.0f);
        EXPECT_EQ(region(h, h.plate(i).name_text).font_height, 14.0f);
    }
    // The position and the raid icon's cell are left out, so nothing is promised about them when
    // only the metrics change.
    const Written w = read_outputs(h, h.plate(0));
    EXPECT_FALSE(w.name || w.hover || w.level || w.bar_color || w.health || w.alpha) << "no text, colour or value";
    EXPECT_FALSE(h.plate(1).state.has_value());
    EXPECT_FALSE(h.shown(1)) << "the vacant plate stays hidden";
    // The sync changes only the layout's inputs; the rectangles follow when the layout is resolved
    // again.
    h.host.resolve();
    const FrameHandle first = h.plate(0).frame;
    const layout::Rect wide = h.model()->frame_rects.at(first);
    // Measured as a difference, so the anchor offset that mark_outputs moved to -999 does not
    // matter.
    EXPECT_EQ(wide.right - wide.left, 150.0f);
}

// NaN is unequal to itself, so metrics that hold one never match those the plate was laid out
// with, even when the same object is handed in again. The cost is a layout at each sync.
TEST(NamePlateSync, ANaNInTheMetricsLaysOutAtEverySync) {
    PlateHost h;
    nameplate::PlateMetrics odd = plate_test_metrics();
    h.sync({plate_unit(1)}, odd);
    uint64_t epoch = h.model()->layout_epoch;
    h.sync({plate_unit(1)}, odd);
    EXPECT_EQ(h.model()->layout_epoch, epoch) << "equal metrics: no layout";
    odd.skull_size = std::numeric_limits<float>::quiet_NaN();
    // The first round would lay out in any case, since the size has just changed from a number to
    // NaN; the later rounds show that it goes on.
    for (int round = 0; round < 3; ++round) {
        epoch = h.model()->layout_epoch;
        h.sync({plate_unit(1)}, odd);
        EXPECT_GT(h.model()->layout_epoch, epoch) << round;
    }
}

// The handler gets 150 as its argument while GetValue answers the clamped 100. The next sync must
// compare with the 150 it was handed: set against the clamped 100, the same health would look like
// a change and fire the event again.
TEST(NamePlateSync, HealthAboveTheMaximumFillsTheBarAndReportsTheValueAsHandedIn) {
    PlateHost h;
    h.sync({plate_unit(1)});
    h.expose(0, "Plate");
    // GetChildren answers the bar, the plate's child frame; the plate's regions are not among its
    // results.
    ASSERT_EQ(h.all(R"(
        local bar = Plate:GetChildren()
        bar:SetScript("OnValueChanged", function()
            local _, max = this:GetMinMaxValues()
            LOG = LOG .. "value " .. arg1 .. " of " .. max .. " at " .. this:GetValue() .. ";"
        end)
    )"),
              "");
    PlateState unit = plate_unit(1);
    unit.health = 150;
    h.sync({unit});
    EXPECT_EQ(h.take_log(), "value 150 of 100 at 100;");
    h.sync({unit});
    EXPECT_EQ(h.take_log(), "") << "unchanged health fires nothing";
}

TEST(NamePlateSync, ShowAndHideScriptsRunOnceTheModelIsFreeAndOnlyForRealChanges) {
    PlateHost h;
    h.sync({plate_unit(1)});
    h.expose(0, "Plate");
    // The handlers call back into the interface, which needs the model.
    ASSERT_EQ(h.all(R"(
        Plate:SetScript("OnShow", function() LOG = LOG .. "show " .. tostring(this:IsVisible()) .. ";" end)
        Plate:SetScript("OnHide", function() LOG = LOG .. "hide " .. tostring(this:IsShown()) .. ";" end)
    )"),
              "");
    // Being able to ask this:IsShown() inside the handler is part of the check, and the nil shows
    // that the plate is already hidden when OnHide runs.
    h.sync({});
    EXPECT_EQ(h.take_log(), "hide nil;");
    h.sync({});
    h.host.retire_nameplates();
    EXPECT_EQ(h.take_log(), "") << "retiring vacant plates changes nothing";
    // Unit 2 takes over the vacant plate 0, and the scripts set on that plate while it served unit
    // 1 still run.
    h.sync({plate_unit(2)});
    EXPECT_EQ(h.take_log(), "show 1;");
    h.host.retire_nameplates();
    h.host.retire_nameplates();
    EXPECT_EQ(h.take_log(), "hide nil;") << "the second retirement fires nothing";
    EXPECT_EQ(h.host.nameplate_pool_len(), 1u);
}

// The plate is shown when it is bound to a unit, not at each sync. Moving and fading the same unit
// therefore leaves the script's Hide in force, and only losing the plate and getting one again
// undoes it.
TEST(NamePlateSync, APlateAScriptHidStaysHiddenWhileItsUnitStaysListed) {
    PlateHost h;
    h.sync({plate_unit(1)});
    h.expose(0, "Plate");
    ASSERT_EQ(h.all("Plate:Hide()"), "");
    PlateState moved = plate_unit(1, 400, 400);
    moved.alpha = 0.5f;
    h.sync({moved});
    EXPECT_FALSE(h.shown(0));
    h.sync({});
    h.sync({moved});
    EXPECT_TRUE(h.shown(0)) << "bound to a unit again";
}

// The label is a region of WorldFrame itself and is still not world-seated, so the mark comes from
// belonging to a plate and not from standing under WorldFrame.
TEST(NamePlateSync, ThePlatesTextsAreDrawnWorldSeatedAndOtherTextsAreNot) {
    PlateHost h;
    ASSERT_EQ(h.all(R"(
        local label = WorldFrame:CreateFontString(nil, "OVERLAY")
        label:SetFont("Fonts\\FRIZQT__.TTF", 12)
        label:SetText("Screen label")
    )"),
              "");
    h.sync({plate_unit(7)});
    h.host.resolve();
    std::vector<std::pair<std::string, bool>> texts;
    for (const types::ExtractedQuad& quad : h.host.extract()) {
        if (const auto* text = std::get_if<types::quad::Text>(&quad.content))
            texts.emplace_back(text->text.value_or(""), text->world_seat);
    }
    // Sorted so that the comparison does not depend on the order in which the quads are drawn.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts,
              (std::vector<std::pair<std::string, bool>>{{"60", true}, {"Screen label", false}, {"Unit 7", true}}));
}

// Plates are made under WorldFrame, which is looked up by name. With the name erased the lookup
// finds nothing, and the sync has to leave without making a plate that has no parent.
TEST(NamePlateSync, WithoutAWorldFrameASyncDoesNothing) {
    PlateHost h;
    ASSERT_EQ(h.all("WorldFrame:Hide()"), "");
    {
        // The block ends the handle to the model before the sync needs it.
        auto m = h.model();
        m->arena.names.erase(std::string("WorldFrame"));
    }
    h.sync({plate_unit(1)});
    EXPECT_EQ(h.host.nameplate_pool_len(), 0u);
}

}  // namespace
}  // namespace quarnel_ui::script

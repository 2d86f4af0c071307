// The base GameTooltip methods: owner and anchor modes, the line methods, showing and hiding, the
// width settings, and their errors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tooltip_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using layout::Anchor;
namespace pt = layout::point;

// The error text of a failing chunk, or "ok".
std::string error_of(TooltipHost& h, const std::string& source) {
    // Goes to the host directly, because TooltipHost::run would turn the expected error into a
    // test failure.
    const Step ran = h.host.run(source);
    return ran ? "ok" : ran.error().message;
}

// A part is enough: Lua can put the chunk's position in front of an error message.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A row gives the arguments of SetOwner, the mode reported afterwards, the warning if one is due,
// and the anchors left. An unknown string or a number warns and falls back to ANCHOR_LEFT; true
// and an empty string fall back silently. Mode names match in any letter case, and a numeric
// string such as '3' works as an offset.
TEST(TooltipMethods, SetOwnerAnchorsAndWarnings) {
    const std::string unknown_top = "SetOwner: unknown anchor 'ANCHOR_TOP' (mode 0, ANCHOR_LEFT)";
    const std::string unknown_5 = "SetOwner: unknown anchor '5' (mode 0, ANCHOR_LEFT)";
    const struct {
        const char* args;
        const char* mode;
        std::optional<std::string> warning;
        // Reads as target, x, y, the tooltip's point, the owner's point. ANCHOR_TOPRIGHT with 4,
        // -2 puts the tooltip's bottom right corner on the owner's top right one, shifted by 4 and
        // -2.
        std::optional<Anchor> anchor;  // none: no anchors left; owner id filled in below
        // Set for ANCHOR_PRESERVE, where the anchor from the earlier SetPoint must survive and the
        // offsets 9, 9 are ignored.
        bool preserved = false;
    } rows[] = {
        {"owner", "ANCHOR_LEFT", std::nullopt, Anchor{0, 0, 0, pt::BottomRight, pt::TopLeft}},
        {"owner, 'anchor_topright', 4, -2", "ANCHOR_TOPRIGHT", std::nullopt, Anchor{0, 4, -2, pt::BottomRight, pt::TopRight}},
        {"owner, 'ANCHOR_RIGHT'", "ANCHOR_RIGHT", std::nullopt, Anchor{0, 0, 0, pt::BottomLeft, pt::TopRight}},
        {"owner, 'ANCHOR_BOTTOMLEFT', '3'", "ANCHOR_BOTTOMLEFT", std::nullopt, Anchor{0, 3, 0, pt::TopRight, pt::BottomLeft}},
        {"owner, 'ANCHOR_BOTTOMRIGHT', nil, 7", "ANCHOR_BOTTOMRIGHT", std::nullopt, Anchor{0, 0, 7, pt::TopLeft, pt::BottomRight}},
        {"owner, 'ANCHOR_TOPLEFT'", "ANCHOR_TOPLEFT", std::nullopt, Anchor{0, 0, 0, pt::BottomLeft, pt::TopLeft}},
        {"owner, 'ANCHOR_TOP'", "ANCHOR_LEFT", unknown_top, Anchor{0, 0, 0, pt::BottomRight, pt::TopLeft}},
        {"owner, 5", "ANCHOR_LEFT", unknown_5, Anchor{0, 0, 0, pt::BottomRight, pt::TopLeft}},
        {"owner, true", "ANCHOR_LEFT", std::nullopt, Anchor{0, 0, 0, pt::BottomRight, pt::TopLeft}},
        {"owner, ''", "ANCHOR_LEFT", std::nullopt, Anchor{0, 0, 0, pt::BottomRight, pt::TopLeft}},
        {"owner, 'ANCHOR_NONE', 5, 5", "ANCHOR_NONE", std::nullopt, std::nullopt},
        {"owner, 'anchor_cursor'", "ANCHOR_CURSOR", std::nullopt, std::nullopt},
        {"owner, 'ANCHOR_PRESERVE', 9, 9", "ANCHOR_PRESERVE", std::nullopt, std::nullopt, true},
    };
    for (const auto& row : rows) {
        TooltipHost h;
        EXPECT_EQ(h.eval("return tip:GetAnchorType()"), "ANCHOR_NONE");
        // The SetPoint comes first so that there is an anchor to replace, clear or keep. Without
        // it, the rows that expect no anchors could pass even if SetOwner cleared nothing.
        h.run("tip:SetPoint('CENTER', UIParent, 'CENTER', 1, 2) tip:SetOwner(" + std::string(row.args) + ")");
        EXPECT_EQ(h.eval("return tip:GetAnchorType()"), row.mode) << row.args;
        const std::vector<std::string> warnings = h.host.take_warnings();
        if (row.warning) {
            EXPECT_EQ(warnings, std::vector<std::string>{*row.warning}) << row.args;
        } else {
            EXPECT_TRUE(warnings.empty()) << row.args;
        }
        const layout::LayoutInput input = h.input();
        if (row.preserved) {
            ASSERT_EQ(input.anchors.size(), 1u);
            EXPECT_EQ(input.anchors[0].point, pt::Center);
            EXPECT_EQ(input.anchors[0].x, 1);
        } else if (row.anchor) {
            Anchor wanted = *row.anchor;
            // The handle is stored first, so the read borrow has ended when id_of takes a mutable
            // one.
            const std::optional<widget::FrameHandle> owner = model::borrow(h.host.lua())->arena.lookup("Owner");
            // The owner's id is known only once the host runs, so the rows hold 0 in its place.
            wanted.target = h.id_of(*owner);
            EXPECT_EQ(input.anchors, std::vector<Anchor>{wanted}) << row.args;
        } else {
            EXPECT_TRUE(input.anchors.empty()) << row.args;
        }
    }
}

// A repeated SetOwner with the same arguments leaves the layout epoch alone, yet it still clears
// the lines, sends one OnTooltipCleared and resets the minimum width. Visibility and padding stay.
TEST(TooltipMethods, SetOwnerTwiceReportsNoRetargetAndKeepsVisibility) {
    TooltipHost h;
    // The minimum width is set after the first SetOwner, since SetOwner puts it back to 0.
    h.run("n = 0 tip:SetScript('OnTooltipCleared', function() n = n + 1 end) "
          "tip:SetOwner(owner, 'ANCHOR_RIGHT', 2, 3) tip:SetMinimumWidth(40) tip:SetPadding(6) tip:AddLine('x') tip:Show()");
    const uint64_t epoch = model::borrow(h.host.lua())->layout_epoch;
    h.run("n = 0 tip:SetOwner(owner, 'ANCHOR_RIGHT', 2, 3)");
    EXPECT_EQ(model::borrow(h.host.lua())->layout_epoch, epoch);
    EXPECT_EQ(h.eval("return all(n, tip:IsShown(), tip:NumLines(), tip:IsOwned(owner))"), "1,1,0,true");
    EXPECT_EQ(h.state().min_width, 0.0f);
    EXPECT_EQ(h.state().padding, 6.0f);
    // An empty Show hides it and forgets the owner.
    h.run("tip:Show()");
    EXPECT_EQ(h.eval("return all(tip:IsShown(), tip:IsOwned(owner))"), "nil,false");
}

// Hide gives up the owner. In the error texts the tooltip itself is argument 1, so the owner is
// #2, the anchor name #3 and the x offset #4.
TEST(TooltipMethods, IsOwned) {
    TooltipHost h;
    h.run("other = CreateFrame('Frame') tip:SetOwner(owner)");
    EXPECT_EQ(h.eval("return all(tip:IsOwned(owner), tip:IsOwned(other))"), "true,false");
    h.run("tip:Hide()");
    EXPECT_EQ(h.eval("return all(tip:IsOwned(owner))"), "false");
    EXPECT_TRUE(contains(error_of(h, "tip:IsOwned(nil)"), "bad argument #2 (table expected, got nil)"));
    EXPECT_TRUE(contains(error_of(h, "tip:SetOwner()"), "bad argument #2 (table expected"));
    EXPECT_TRUE(contains(error_of(h, "tip:SetOwner(owner, 'ANCHOR_LEFT', 'x')"), "bad argument #4 (number expected"));
}

// A missing, nil or table text raises the usage error, while a number is taken as text. SetText
// shows the tooltip by itself and needs no owner, unlike Show.
TEST(TooltipMethods, SetTextUsageColourAlphaAndShow) {
    const std::string usage = "Usage: SetText(\"text\" [, color])";
    {
        TooltipHost h;
        EXPECT_TRUE(contains(error_of(h, "tip:SetText()"), usage));
        EXPECT_TRUE(contains(error_of(h, "tip:SetText(nil, 1, 1, 1)"), usage));
        EXPECT_TRUE(contains(error_of(h, "tip:SetText({})"), usage));
        // The usage error comes before anything is changed: not even a cell has been made.
        EXPECT_EQ(h.state().left_cells.size(), 0u);
    }
    // Without colour numbers the text is gold. Once red is given, missing green and blue count as
    // 0, so 0.5, nil, nil gives 0.5, 0, 0. Alpha must be a real number: 0.5 is used, but the
    // string '0.5' is ignored and leaves 1. The argument after alpha turns on wrapping.
    const struct {
        const char* args;
        const char* text;
        types::Color color;
        bool wraps;
    } rows[] = {
        {"'Hello'", "Hello", {1.0f, 0.8235294f, 0.0f, 1.0f}, false},
        {"12", "12", {1.0f, 0.8235294f, 0.0f, 1.0f}, false},
        {"'x', 1, 1, 1, '0.5'", "x", {1, 1, 1, 1}, false},
        {"'x', 1, 0, 0, 0.5", "x", {1, 0, 0, 0.5f}, false},
        {"'x', 0.5, nil, nil, nil, 1", "x", {0.5f, 0, 0, 1}, true},
    };
    for (const auto& row : rows) {
        TooltipHost h;
        // Hiding first makes sure that a shown tooltip afterwards is the work of SetText.
        h.run("tip:AddLine('old') tip:AddLine('older') tip:Hide() tip:SetText(" + std::string(row.args) + ")");
        const auto state = h.state();
        EXPECT_EQ(state.line_count, 1u) << row.args;
        const auto cell = h.data(state.left_cells[0]);
        EXPECT_EQ(cell.text, std::optional<std::string>(row.text)) << row.args;
        EXPECT_EQ(cell.text_color, row.color) << row.args;
        EXPECT_EQ(cell.wrap_width.has_value(), row.wraps) << row.args;
        EXPECT_TRUE(h.shown()) << row.args;
        EXPECT_FALSE(state.owner.has_value());
    }
}

// AppendText adds to the first line, not the latest: with lines x and y, the calls '!', nil and
// 2.5 give "x!2.5" and leave y alone. Nil is skipped, a number becomes text and the line keeps its
// colour. Without lines it does nothing and adds none.
TEST(TooltipMethods, AppendTextAndDoubleLines) {
    TooltipHost h;
    h.run("tip:AppendText('nothing')");
    EXPECT_EQ(h.state().line_count, 0u);
    h.run("tip:AddLine('x', 1, 0, 0) tip:AddLine('y') tip:AppendText('!') tip:AppendText(nil) tip:AppendText(2.5)");
    auto state = h.state();
    EXPECT_EQ(h.data(state.left_cells[0]).text, std::optional<std::string>("x!2.5"));
    EXPECT_EQ(h.data(state.left_cells[0]).text_color, (types::Color{1, 0, 0, 1}));
    EXPECT_EQ(h.data(state.left_cells[1]).text, std::optional<std::string>("y"));

    TooltipHost d;
    // Each side has its own colour: the left one gets white from 1, 1, 1, while the nils leave the
    // right one gold. The true at the end does not make the line wrap.
    d.run("tip:AddDoubleLine('Left', 'Right') tip:AddDoubleLine('L', 'R', 1, 1, 1, nil, nil, nil, true)");
    state = d.state();
    const types::Color gold{1.0f, 0.8235294f, 0.0f, 1.0f};
    EXPECT_EQ(d.data(state.left_cells[0]).text_color, gold);
    EXPECT_EQ(d.data(state.right_cells[0]).text_color, gold);
    EXPECT_EQ(d.data(state.left_cells[1]).text_color, (types::Color{1, 1, 1, 1}));
    EXPECT_EQ(d.data(state.right_cells[1]).text_color, gold);
    EXPECT_EQ(d.data(state.right_cells[1]).text, std::optional<std::string>("R"));
    EXPECT_FALSE(d.data(state.left_cells[1]).wrap_width.has_value());
    // Neither line method shows the tooltip.
    d.run("tip:Hide() tip:AddLine('z')");
    EXPECT_FALSE(d.shown());
}

// ClearLines alone keeps the tooltip shown and owned; it is the following Show that finds it
// empty, hides it and drops the owner.
TEST(TooltipMethods, ClearShowAndHide) {
    TooltipHost h;
    h.run("tip:SetOwner(owner) tip:AddLine('x') tip:Show() tip:ClearLines()");
    EXPECT_EQ(h.eval("return all(tip:IsShown(), tip:NumLines(), tip:IsOwned(owner))"), "1,0,true");
    h.run("tip:Show()");
    EXPECT_EQ(h.eval("return all(tip:IsShown(), tip:IsOwned(owner))"), "nil,false");
    // Hide has dropped the owner, so the last Show hides the tooltip again and clears the new line
    // 'y', although there was content.
    h.run("tip:SetOwner(owner) tip:AddLine('x') tip:Show() tip:Hide() tip:AddLine('y') tip:Show()");
    EXPECT_EQ(h.eval("return all(tip:IsShown(), tip:NumLines())"), "nil,0");
    EXPECT_EQ(h.eval("return tip:GetName()"), "Tip");
}

// Font strings are taken in pairs, left then right, as cells for lines still to come, so the line
// count stays 0 and the cells stay hidden. The first left cell sits 10 in from the tooltip's top
// left corner, the next one 2 below the previous left cell, and a right cell hangs on the right
// edge of its left neighbour.
TEST(TooltipMethods, AddFontStringsBecomeTheNextCells) {
    TooltipHost h;
    h.run("a = tip:CreateFontString() b = tip:CreateFontString() c = tip:CreateFontString() d = tip:CreateFontString() "
          "tip:AddFontStrings(a, b) tip:AddFontStrings(c, d)");
    auto state = h.state();
    ASSERT_EQ(state.left_cells.size(), 2u);
    EXPECT_EQ(state.line_count, 0u);
    const auto a = h.data(state.left_cells[0]);
    EXPECT_EQ(a.anchors, (std::vector<Anchor>{{h.id_of(h.tip), 10, -10, pt::TopLeft, pt::TopLeft}}));
    EXPECT_TRUE(a.hidden);
    EXPECT_EQ(h.data(state.left_cells[1]).anchors,
              (std::vector<Anchor>{{h.id_of(state.left_cells[0]), 0, -2, pt::TopLeft, pt::BottomLeft}}));
    EXPECT_EQ(h.data(state.right_cells[1]).anchors,
              (std::vector<Anchor>{{h.id_of(state.left_cells[1]), 0, 0, pt::Right, pt::Right}}));
    EXPECT_EQ(h.data(state.right_cells[1]).justify.horizontal, justify::Horizontal::Right);
    // The first two lines fill the supplied pairs, and the third has to make its own cells. Those
    // get global names, so TipTextLeft3 exists, while TipTextLeft1 is nil because the supplied
    // strings were created without a name.
    h.run("tip:AddLine('one') tip:AddDoubleLine('two', 'right') tip:AddLine('three')");
    EXPECT_EQ(h.eval("return all(a:GetText(), c:GetText(), d:GetText(), tip:NumLines(), TipTextLeft1, TipTextLeft3 ~= nil)"),
              "one,two,right,3,nil,true");
    EXPECT_TRUE(contains(error_of(h, "tip:AddFontStrings(a)"), "bad argument #3 (table expected"));
}

// Negative and NaN values become 0. NaN compares false with everything, so a check for "below
// zero" alone would let it through. A numeric string is accepted; nil and 'wide' raise an error.
TEST(TooltipMethods, WidthSettings) {
    TooltipHost h;
    const struct {
        const char* call;
        float min_width;
        float padding;
    } rows[] = {
        {"tip:SetMinimumWidth(-5)", 0, 0}, {"tip:SetMinimumWidth(250)", 250, 0}, {"tip:SetMinimumWidth(0/0)", 0, 0},
        {"tip:SetPadding('12')", 0, 12},   {"tip:SetPadding(-1)", 0, 0},
    };
    for (const auto& row : rows) {
        // The rows share one host, so both settings go back to 0 before each call.
        h.run(std::string("tip:SetMinimumWidth(0) tip:SetPadding(0) ") + row.call);
        EXPECT_EQ(h.state().min_width, row.min_width) << row.call;
        EXPECT_EQ(h.state().padding, row.padding) << row.call;
    }
    EXPECT_TRUE(contains(error_of(h, "tip:SetPadding(nil)"), "bad argument #2 (number expected, got nil)"));
    EXPECT_TRUE(contains(error_of(h, "tip:SetMinimumWidth('wide')"), "bad argument #2 (number expected"));
}

// pairs lists just a table's own keys, so the missing GetName means the table does not hold it
// directly, even though tip:GetName() works.
TEST(TooltipMethods, OtherFramesAndTheMethodTable) {
    TooltipHost h;
    h.run("m = getmetatable(tip).__index");
    EXPECT_EQ(h.eval("local names = {} for k in pairs(m) do names[k] = true end "
                     "return all(names.SetOwner, names.FadeOut, names.Show, names.GetName)"),
              "true,true,true,nil");
    // The methods are called with a plain frame as self, which must give a clear error before they
    // touch tooltip state.
    for (const char* call : {"m.NumLines(owner)", "m.SetOwner(owner, owner)", "m.GetAnchorType(owner)",
                             "m.IsOwned(owner, owner)", "m.AppendText(owner, 'x')", "m.AddFontStrings(owner, a, b)",
                             "m.SetMinimumWidth(owner, 1)", "m.SetPadding(owner, 1)", "m.FadeOut(owner)",
                             "m.AddLine(owner, 'x')", "m.AddDoubleLine(owner, 'x', 'y')", "m.SetText(owner, 'x')"}) {
        // Creates real font strings, so AddFontStrings is called with proper arguments and the
        // owner's kind is what fails.
        h.run("a = tip:CreateFontString() b = tip:CreateFontString()");
        EXPECT_TRUE(contains(error_of(h, call), "not a GameTooltip")) << call;
    }
    // ClearLines and Show accept another kind of frame. Show treats it as an empty tooltip: the
    // frame is hidden and its alpha goes from 0.5 back to 1.
    h.run("owner:SetAlpha(0.5) m.ClearLines(owner) m.Show(owner)");
    EXPECT_EQ(h.eval("return all(owner:IsShown(), owner:GetAlpha())"), "nil,1");
    // A table without a frame identity in slot 0 fails earlier, with a different message from the
    // kind check.
    EXPECT_TRUE(contains(error_of(h, "m.Hide({})"), "missing T[0] identity"));
}

}  // namespace
}  // namespace quarnel_ui::script::testing

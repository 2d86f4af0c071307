// The tooltip model: its line cells (found by name, made, published, reused after a clear) and the
// argument readers of the line methods.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"

#include "quarnel_ui/script/tooltip/tooltip.hpp"

#include "tooltip_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tooltip::Rgba;

// Pushes the values of `values` (a Lua expression list, maybe empty), runs `read` with the index
// of the first and the count, and restores the stack.
template <class Read>
auto with_values(lua_State* L, const std::string& values, Read read) {
    // Remembers the stack height, so the count is the growth of the stack and values that were
    // already there are neither counted nor removed.
    const int base = lua_gettop(L);
    const std::string chunk = "return " + values;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and cannot
    // stand in a function that has a result. The reader therefore still runs after a failed load
    // or call.
    EXPECT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "values"), 0);
    EXPECT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
    const int count = lua_gettop(L) - base;
    // An empty list gives index 0, which the readers take as a missing argument. Otherwise the
    // index is absolute, so it stays right if the reader pushes more values.
    auto out = read(count > 0 ? base + 1 : 0, count);
    // Lua may collect the values once they are popped, so a reader's result must not point into a
    // Lua string.
    lua_settop(L, base);
    return out;
}

// Compares bit patterns, so 0.0 differs from -0.0 and a NaN equals the same NaN; a plain float
// comparison would decide both the other way.
bool same_bits(const Rgba& a, const Rgba& b) {
    for (size_t i = 0; i < 4; ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
    return true;
}

// Numbers come out as plain decimals without an exponent: 1e16 gets all 17 digits, 1e-7 becomes
// 0.0000001, and -0.0 loses its sign. A string passes through, but the lone byte 255, which is not
// valid UTF-8, gives empty text, as do booleans, nil, tables and functions.
TEST(TooltipArgs, TextOfNumbersStringsAndOtherValues) {
    EvalHost h;
    lua_State* L = h.host.lua();
    const struct {
        const char* value;
        const char* text;
    } rows[] = {
        {"1e15", "1000000000000000"}, {"2.0", "2"},     {"-3", "-3"},          {"0.1", "0.1"},
        {"0.5", "0.5"},               {"1e16", "10000000000000000"},           {"1e-7", "0.0000001"},
        {"123456.789", "123456.789"}, {"-0.0", "0"},    {"0/0", "NaN"},        {"'abc'", "abc"},
        {"''", ""},                   {"'\\255'", ""},  {"true", ""},          {"nil", ""},
        {"{}", ""},                   {"function() end", ""},
    };
    for (const auto& row : rows) {
        const std::string text = with_values(L, row.value, [L](int at, int) { return tooltip::text_of(L, at); });
        EXPECT_EQ(text, row.text) << row.value;
    }
    // Index 0 and the first index above the top both stand for an absent argument and must give
    // empty text, not an error.
    EXPECT_EQ(tooltip::text_of(L, 0), "");
    EXPECT_EQ(tooltip::text_of(L, lua_gettop(L) + 1), "");
}

TEST(TooltipArgs, ColorNumAndBoolArg) {
    EvalHost h;
    lua_State* L = h.host.lua();
    const struct {
        const char* value;
        std::optional<float> number;
    } numbers[] = {
        {"0.5", 0.5f},     {"' 0.5 '", 0.5f},  {"'\\t2\\n'", 2.0f}, {"'+1'", 1.0f},   {"'1e400'", HUGE_VALF},
        {"1/3", float(1.0 / 3.0)}, {"'x'", std::nullopt}, {"'1 2'", std::nullopt}, {"''", std::nullopt},
        {"true", std::nullopt}, {"nil", std::nullopt}, {"{}", std::nullopt},
    };
    // A numeric string counts as a number, with blanks around it or a leading plus. '1e400'
    // overflows to infinity and is kept. 1/3 is divided in double and then narrowed, so the
    // expected value does the same to match exactly.
    for (const auto& row : numbers) {
        const auto got = with_values(L, row.value, [L](int at, int) { return tooltip::color_num(L, at); });
        EXPECT_EQ(got, row.number) << row.value;
    }
    const struct {
        const char* value;
        bool flag;
    } flags[] = {
        {"nil", false},  {"false", false}, {"true", true}, {"0", false},       {"0.0", false}, {"2", true},
        {"'0'", false},  {"'OFF'", false}, {"'off'", false}, {"'Disabled'", false}, {"'false'", true},
        {"''", true},    {"'no'", true},   {"{}", true},   {"function() end", true},
    };
    // Strings follow their own rule, not Lua's: '0', 'off' and 'Disabled' are false, with capitals
    // or without in the case of 'off', while 'false', 'no' and the empty string are true. A number
    // is false when it is zero.
    for (const auto& row : flags) {
        const bool got = with_values(L, row.value, [L](int at, int) { return tooltip::bool_arg(L, at); });
        EXPECT_EQ(got, row.flag) << row.value;
    }
    EXPECT_FALSE(tooltip::bool_arg(L, 0));
}

// The red value decides whether there is a colour at all. If it is unreadable the line is gold,
// even with good green and blue values; if it is readable, a bad or absent green or blue becomes
// 0. Nothing is clamped: "2, -1, 'x', 'off'" gives 2, -1, 0 with alpha 1, and the fourth value,
// 'off', turns wrapping off.
TEST(TooltipArgs, LineTailColourAndWrap) {
    EvalHost h;
    lua_State* L = h.host.lua();
    const struct {
        const char* values;
        Rgba color;
        bool wrap;
    } rows[] = {
        {"", tooltip::kGold, false},
        {"0.5", {0.5f, 0, 0, 1}, false},
        {"'1', ' 0.5 ', nil", {1, 0.5f, 0, 1}, false},
        {"'red', 1, 1", tooltip::kGold, false},
        {"nil, 1, 1, 1", tooltip::kGold, true},
        {"1, 1, 1, true", {1, 1, 1, 1}, true},
        {"2, -1, 'x', 'off'", {2, -1, 0, 1}, false},
    };
    for (const auto& row : rows) {
        const tooltip::LineTail tail = with_values(L, row.values, [L](int at, int) { return tooltip::parse_line_tail(L, at); });
        EXPECT_TRUE(same_bits(tail.color, row.color)) << row.values;
        EXPECT_EQ(tail.wrap, row.wrap) << row.values;
    }
    EXPECT_TRUE(same_bits(tooltip::kGold, Rgba{1.0f, 0.8235294f, 0.0f, 1.0f}));
}

// The unit is chosen by size first, then the count is rounded. 60'001 ms is just over one minute,
// so it gives 2 when rounding up and 1 otherwise, while an exact 120'000 stays 2. Seconds drop
// their fraction even when rounding up: 999 ms is 0 sec. 4'000'000'000 ms is about 46.3 days,
// hence 46.
TEST(TooltipArgs, DurationTextUnitsRoundingAndPlurals) {
    EvalHost h;
    // The templates are Lua globals named by prefix and unit, with _P1 for the plural. Seconds
    // have no plural here, and both 0 and 59 use the plain form.
    ASSERT_TRUE(h.host.run("ITEM_DURATION_SEC = '%d sec' ITEM_DURATION_MIN = '%d min' ITEM_DURATION_MIN_P1 = '%d mins' "
                           "ITEM_DURATION_DAYS = '%d day' ITEM_DURATION_DAYS_P1 = '%d days'")
                    .has_value());
    lua_State* L = h.host.lua();
    const struct {
        uint32_t ms;
        bool round_up;
        std::optional<std::string> text;
    } rows[] = {
        {59'999, false, "59 sec"},   {59'999, true, "59 sec"},  {999, true, "0 sec"},
        {60'001, true, "2 mins"},    {60'001, false, "1 min"},  {120'000, true, "2 mins"},
        {86'400'000, true, "1 day"}, {86'400'001, true, "2 days"}, {4'000'000'000u, false, "46 days"},
        {3'600'000, true, std::nullopt},  // no HOURS template
    };
    for (const auto& row : rows)
        EXPECT_EQ(tooltip::duration_text(L, row.ms, "ITEM_DURATION", row.round_up), row.text) << row.ms;
    // A prefix without templates gives no text, just as one missing unit does.
    EXPECT_EQ(tooltip::duration_text(L, 5'000, "SPELL_TIME_REMAINING", true), std::nullopt);
}

TEST(TooltipCells, DeclaredFirstLineIsReusedAndLaterLinesCopyItsFont) {
    // The host starts without a tooltip because the XML makes it; h.tip and the Lua global tip are
    // set by hand after the load.
    TooltipHost h("nil");
    const auto document = framexml::parse(R"(<Ui><GameTooltip name="GameTooltip"><Layers><Layer level="ARTWORK">
        <FontString name="$parentTextLeft1"><FontHeight val="15"/></FontString>
        <FontString name="$parentTextRight1"><FontHeight val="11"/></FontString>
        </Layer></Layers></GameTooltip></Ui>)");
    ASSERT_TRUE(document.has_value());
    // The callback answers each request for a file with nothing, so the document has to load from
    // its own text alone.
    const auto report = loader::load_into(h.host.lua(), *document, "Interface/FrameXML/Tip.xml",
                                          [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_EQ(report.errors, std::vector<std::string>{});
    h.tip = *model::borrow(h.host.lua())->arena.lookup("GameTooltip");
    h.run("tip = GameTooltip l1 = GameTooltipTextLeft1 r1 = GameTooltipTextRight1 "
          "l1:SetFont('Fonts/Big.ttf', 15) r1:SetFont('Fonts/Small.ttf', 11)");
    // Loading alone collects no cells; the first AddLine does that.
    ASSERT_EQ(h.state().left_cells.size(), 0u);
    h.run("tip:AddLine('first') tip:AddLine('second', 1, 1, 1)");
    const auto state = h.state();
    ASSERT_EQ(state.left_cells.size(), 2u);
    EXPECT_TRUE(state.inherit_line_fonts);
    EXPECT_EQ(state.line_count, 2u);
    // The two declared strings and the two made for line 2.
    EXPECT_EQ(model::borrow(h.host.lua())->arena.frame(h.tip)->regions.size(), 4u);
    EXPECT_EQ(h.eval("return all(GameTooltipTextLeft1:GetText(), GameTooltipTextLeft2:GetText(), "
                     "GameTooltipTextRight2 ~= nil, GameTooltipTextLeft3)"),
              "first,second,true,nil");

    // The declared string had no anchor in the XML. Taking it as a cell pins it 10 units in from
    // the tooltip's top left corner and sets the justification of its column.
    const auto left1 = h.data(state.left_cells[0]);
    ASSERT_EQ(left1.anchors.size(), 1u);
    EXPECT_EQ(left1.anchors[0], (layout::Anchor{h.id_of(h.tip), 10, -10, layout::point::TopLeft, layout::point::TopLeft}));
    EXPECT_EQ(left1.justify.horizontal, justify::Horizontal::Left);
    EXPECT_EQ(h.data(state.right_cells[0]).justify.horizontal, justify::Horizontal::Right);

    const auto left2 = h.data(state.left_cells[1]);
    EXPECT_EQ(left2.font, std::optional<std::string>("Fonts/Big.ttf"));
    EXPECT_EQ(left2.font_height, std::optional<float>(15));
    EXPECT_EQ(h.data(state.right_cells[1]).font, std::optional<std::string>("Fonts/Small.ttf"));
    ASSERT_EQ(left2.anchors.size(), 1u);
    EXPECT_EQ(left2.anchors[0], (layout::Anchor{h.id_of(state.left_cells[0]), 0, -2, layout::point::TopLeft,
                                                layout::point::BottomLeft}));
    // A right cell is tied to the left cell of its own line, not to the right cell above it.
    const auto right2 = h.data(state.right_cells[1]);
    ASSERT_EQ(right2.anchors.size(), 1u);
    EXPECT_EQ(right2.anchors[0].target, h.id_of(state.left_cells[1]));
    EXPECT_EQ(right2.anchors[0].point, layout::point::Right);
    EXPECT_EQ(right2.anchors[0].relative_point, layout::point::Right);
    EXPECT_EQ(left2.text_color, (types::Color{1, 1, 1, 1}));
    EXPECT_TRUE(left2.color_override);
}

TEST(TooltipCells, UnnamedTooltipMakesAnonymousCellsWithTheTooltipFonts) {
    TooltipHost h("CreateFrame('GameTooltip')");
    h.run("tip:AddLine('a') tip:AddDoubleLine('b', 'c')");
    const auto state = h.state();
    ASSERT_EQ(state.left_cells.size(), 2u);
    EXPECT_FALSE(state.inherit_line_fonts);
    EXPECT_EQ(h.data(state.left_cells[0]).font_object, std::optional<std::string>("GameTooltipHeaderText"));
    EXPECT_EQ(h.data(state.right_cells[0]).font_object, std::optional<std::string>("GameTooltipHeaderText"));
    EXPECT_EQ(h.data(state.left_cells[1]).font_object, std::optional<std::string>("GameTooltipText"));
    EXPECT_EQ(h.data(state.right_cells[1]).text, std::optional<std::string>("c"));
    EXPECT_EQ(h.eval("return all(TextLeft1, TipTextLeft1)"), "nil,nil");
}

// The cell lists do not shrink on a clear, so their size is not the number of lines; line_count
// is. Here five cells per column remain while three lines are in use.
TEST(TooltipCells, ClearKeepsCellsForReuse) {
    TooltipHost h;
    h.run("for i = 1, 5 do tip:AddDoubleLine('l' .. i, 'r' .. i) end tip:ClearLines() "
          "for i = 1, 3 do tip:AddLine('n' .. i) end");
    const auto state = h.state();
    EXPECT_EQ(state.line_count, 3u);
    ASSERT_EQ(state.left_cells.size(), 5u);
    ASSERT_EQ(state.right_cells.size(), 5u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(h.data(state.left_cells[i]).text, "n" + std::to_string(i + 1));
        // The right cells of the new lines were cleared and not written again.
        EXPECT_FALSE(h.data(state.right_cells[i]).text.has_value());
    }
    // Cells past line_count must stay hidden and without text, or lines from before the clear
    // would show through.
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_TRUE(h.data(state.left_cells[i]).hidden);
        EXPECT_FALSE(h.data(state.left_cells[i]).text.has_value());
        EXPECT_TRUE(h.data(state.right_cells[i]).hidden);
    }
    EXPECT_EQ(h.eval("return all(TipTextLeft5:GetText(), TipTextLeft3:GetText(), tip:NumLines())"), "nil,n3,3");
}

// A clear drops the lines, minimum width, subject and world_owned, but keeps the padding, the
// owner, equipped_header and the tooltip's own visibility.
TEST(TooltipCells, ClearResetsContentFieldsAndHidesTheStatusBar) {
    TooltipHost h;
    h.run("bar = CreateFrame('StatusBar', 'TipStatusBar', tip) tip:SetOwner(owner) tip:SetPadding(4) "
          "tip:SetMinimumWidth(50) tip:AddLine('x') tip:Show()");
    {
        // The braces end the mutable borrow before the next script runs on the same model.
        auto model = model::borrow_mut(h.host.lua());
        auto& tip = std::get<widget::kinds::TooltipState>(model->arena.frame_mut(h.tip)->state);
        tip.subject = 77;
        tip.world_owned = true;
        tip.equipped_header = true;
    }
    // Set just before the clear, so the log would show a call if hiding the bar ran its handler.
    h.run("bar:SetScript('OnHide', function() note('bar hidden') end)");
    {
        auto model = model::borrow_mut(h.host.lua());
        tooltip::clear_content(*model, h.tip);
    }
    const auto state = h.state();
    EXPECT_EQ(state.line_count, 0u);
    EXPECT_EQ(state.min_width, 0.0f);
    EXPECT_EQ(state.padding, 4.0f);
    EXPECT_FALSE(state.subject.has_value());
    EXPECT_FALSE(state.world_owned);
    EXPECT_TRUE(state.equipped_header);
    EXPECT_TRUE(state.owner.has_value());
    // The bar is hidden while its parent is still shown, so it was hidden itself. The empty log
    // shows that its OnHide did not run.
    EXPECT_EQ(h.eval("return all(bar:IsShown(), bar:IsVisible(), tip:IsShown(), logged())"), "nil,nil,1,");
}

// The query needs a tooltip whose owner has a name. An unnamed owner, a frame that is not a
// tooltip and an unknown name all give nothing.
TEST(TooltipCells, OwnerNameQuery) {
    TooltipHost h;
    h.run("anon = CreateFrame('Frame') other = CreateFrame('GameTooltip', 'Other') other:SetOwner(anon) "
          "tip:SetOwner(owner)");
    EXPECT_EQ(h.host.tooltip_owner_name("Tip"), std::optional<std::string>("Owner"));
    EXPECT_EQ(h.host.tooltip_owner_name("Other"), std::nullopt);
    EXPECT_EQ(h.host.tooltip_owner_name("Owner"), std::nullopt);
    EXPECT_EQ(h.host.tooltip_owner_name("Nothing"), std::nullopt);
    // Hiding ends the ownership, so the name found before is gone.
    h.run("tip:Hide()");
    EXPECT_EQ(h.host.tooltip_owner_name("Tip"), std::nullopt);
}

}  // namespace
}  // namespace quarnel_ui::script::testing

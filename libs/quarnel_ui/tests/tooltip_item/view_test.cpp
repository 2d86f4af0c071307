// The item views: template copies and their asks, random-property enchantments, the money hook and
// the worn-item search of the compare tooltips.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip_item/view.hpp"

#include "../item_stats/item_stats_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tooltip_item::compare_slots;

// Copies the slots into a vector, so they can be compared with the table and printed by gtest.
std::vector<uint32_t> slots_of(uint32_t inventory_type) {
    const auto slots = compare_slots(inventory_type);
    return {slots.begin(), slots.end()};
}

// The order within a pair matters, because the search goes through the slots in this order: type
// 11 looks at slot 11 before 12. Types without a row give an empty list, and so does the largest
// 32-bit value, which must not be used as an index unchecked.
TEST(ViewCompareSlots, PairedSlotsAndTypesWithoutARow) {
    struct Case {
        uint32_t type;
        std::vector<uint32_t> slots;
    } cases[] = {
        {1, {1}},        {4, {4}},   {11, {11, 12}}, {12, {13, 14}}, {13, {16, 17}}, {14, {17}},
        {15, {18}},      {16, {15}}, {17, {16}},     {19, {19}},     {20, {5}},      {21, {16}},
        {22, {17}},      {23, {17}}, {25, {18}},     {26, {18}},     {28, {18}},     {0, {}},
        {18, {}},        {24, {}},   {27, {}},       {29, {}},       {4294967295u, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(slots_of(c.type), c.slots) << c.type;
}

// gtest builds a new object for each TEST_F, so worn items, replaced methods and recorded errors
// do not pass from one test to the next.
struct ViewTest : ::testing::Test, ItemHost {
    // Replaces SetInventoryItem on T with a recorder, so the tests see which slot is chosen
    // without drawing an item. An entry such as "self:player:11" also proves that the method was
    // called with T as its self.
    ViewTest() {
        EXPECT_TRUE(host.run(R"(
            T = CreateFrame("GameTooltip", "CompareTip")
            shown = {}
            T.SetInventoryItem = function(self, unit, slot)
                table.insert(shown, (self == T and "self" or "other") .. ":" .. unit .. ":" .. slot)
                return 99
            end
        )").has_value());
    }

    // Sets both halves that the search needs, the item in the slot and its template. Class and
    // inventory type come from the template; a slot without one is passed over.
    void wear(uint32_t slot, uint32_t item_id, uint32_t klass, uint32_t inventory_type) {
        auto view = item_template("Worn " + std::to_string(item_id));
        view.klass = klass;
        view.inventory_type = inventory_type;
        host.set_item_template(item_id, view);
        host.model_mut()->char_stats->equipment[slot] = char_stats::InvSlotView{.item_id = item_id};
    }

    // compare_against_worn on T: "1", "nil" or "error: ..."; the calls it made are in `shown`.
    std::string compare(uint32_t klass, uint32_t inventory_type, double skip) {
        // The wrapper stays on top of the stack for the whole call, because it is passed as index
        // -1, and is popped after the result has been stored, for errors too.
        lua_State* L = host.lua();
        auto view = item_template("Candidate");
        view.klass = klass;
        view.inventory_type = inventory_type;
        lua_getglobal(L, "T");
        const auto frame = object::frame_handle_of(L, -1);
        EXPECT_TRUE(frame.has_value());
        const auto result = tooltip_item::compare_against_worn(L, -1, *frame, view, skip);
        lua_pop(L, 1);
        // Turns the three outcomes into strings: an error, a shown item ("1") or no match ("nil").
        // The error has to be checked first, since only a successful result holds a bool.
        if (!result) return "error: " + result.error().message;
        return *result ? "1" : "nil";
    }

    // The frame's state is a variant; for a frame of another kind get_if gives null, which is read
    // as no header.
    bool equipped_header() {
        lua_State* L = host.lua();
        lua_getglobal(L, "T");
        const auto frame = object::frame_handle_of(L, -1);
        lua_pop(L, 1);
        const auto* state = std::get_if<widget::kinds::TooltipState>(&host.model_mut()->arena.frame(*frame)->state);
        return state != nullptr && state->equipped_header;
    }

    // Empties the list after joining it, so the next call reports only what happened since.
    std::string take_shown() { return eval("local s = table.concat(shown, ' ') shown = {} return s"); }
};

// Each match passed over takes 1 off skip, as long as skip is above 0. With 0.5 slot 11 is passed,
// -0.5 remains and slot 12 is shown; -3 is not above 0, so the first match is taken at once. Skip
// 2 uses up both rings and finds nothing.
TEST_F(ViewTest, RingsBySkipAndWeaponsOfTheSameClassOnly) {
    wear(11, 501, 4, 11);
    wear(12, 502, 4, 11);
    wear(16, 601, 2, 17);  // a two-hander
    wear(17, 701, 4, 14);  // a shield: armour, not a weapon
    struct Case {
        uint32_t klass;
        uint32_t inventory_type;
        double skip;
        const char* result;
        const char* shown;
    } cases[] = {
        {4, 11, 0, "1", "self:player:11"},
        {4, 11, 1, "1", "self:player:12"},
        {4, 11, 2, "nil", ""},
        {4, 11, 0.5, "1", "self:player:12"},  // a part of one still passes a match
        {4, 11, -3, "1", "self:player:11"},
        {2, 13, 0, "1", "self:player:16"},  // a one-hander finds the two-hander; the shield is passed over
        {2, 13, 1, "nil", ""},
        {4, 12, 0, "nil", ""},  // no trinkets worn
        {2, 18, 0, "nil", ""},  // bags have no row
    };
    // All cases share the same worn items. Each one reads the recorded calls after its comparison,
    // which also empties them for the next.
    for (const Case& c : cases) {
        EXPECT_EQ(compare(c.klass, c.inventory_type, c.skip), c.result) << c.inventory_type << " skip " << c.skip;
        EXPECT_EQ(take_shown(), c.shown) << c.inventory_type << " skip " << c.skip;
    }
}

TEST_F(ViewTest, SlotsWithoutATemplateOrItemArePassedOver) {
    // Slot 13 comes before 14 for type 12, so the search has to go on past the unknown template
    // instead of ending there.
    host.model_mut()->char_stats->equipment[13] = char_stats::InvSlotView{.item_id = 800};  // template unknown
    host.model_mut()->char_stats->equipment[11] = char_stats::InvSlotView{};                // no item
    wear(12, 802, 4, 11);
        wear(14, 801, 4, 12);
    // Slot 14 is reached with skip still 0: a slot passed over for want of a template does not
    // count as a match.
    EXPECT_EQ(compare(4, 12, 0), "1");
    EXPECT_EQ(take_shown(), "self:player:14");
    EXPECT_EQ(compare(4, 11, 0), "1");
    EXPECT_EQ(take_shown(), "self:player:12");
    EXPECT_TRUE(host.take_item_stat_asks().empty());  // the search asks for nothing
}

// The miss is checked before the hit, because the hit sets the flag on the same tooltip and
// nothing here resets it.
TEST_F(ViewTest, MarksTheEquippedHeaderOnlyWhenItShows) {
    wear(1, 900, 4, 1);
    // Only slot 1 is filled and type 5 does not look there, so nothing is shown.
    EXPECT_EQ(compare(4, 5, 0), "nil");
    EXPECT_FALSE(equipped_header());
    EXPECT_EQ(compare(4, 1, 0), "1");
    EXPECT_TRUE(equipped_header());
}

TEST_F(ViewTest, ErrorsOfTheMethodLookUpAndCallComeBack) {
    wear(1, 900, 4, 1);
    (void)host.run("T.SetInventoryItem = 5");
    // The value under the method's name is checked before the call, so the message is fixed and
    // can be compared whole.
    EXPECT_EQ(compare(4, 1, 0), "error: SetInventoryItem is not a function");
    (void)host.run("T.SetInventoryItem = function() error('worn slot broke') end");
    const std::string failed = compare(4, 1, 0);
    // Only a part is searched for, because Lua puts the chunk name and line in front of an error's
    // text.
    EXPECT_NE(failed.find("worn slot broke"), std::string::npos) << failed;
    // The model is free again, and the stack as it was.
    const int top = lua_gettop(host.lua());
    // rfind with position 0 tests whether the string starts with "error: ". The repeated failure
    // shows that the one before left the interface usable.
    EXPECT_EQ(compare(4, 1, 0).rfind("error: ", 0), 0u);
    EXPECT_EQ(lua_gettop(host.lua()), top);
}

// A known template comes back as a copy and causes no ask. Id 43 is looked up twice but asked for
// once, and id 0 stands for no item and is not asked for at all.
TEST_F(ViewTest, ViewOfCopiesOrAsksOnce) {
    host.set_item_template(42, item_template("Answer"));
    EXPECT_EQ(tooltip_item::view_of(host.lua(), 42)->name, "Answer");
    EXPECT_EQ(tooltip_item::view_of(host.lua(), 43), std::nullopt);
    EXPECT_EQ(tooltip_item::view_of(host.lua(), 43), std::nullopt);
    EXPECT_EQ(tooltip_item::view_of(host.lua(), 0), std::nullopt);
    EXPECT_EQ(host.take_item_stat_asks(), std::vector<uint32_t>{43});
}

// The property's enchantments are compared field by field through the view's equality. An unknown
// property gives an empty list, not an error.
TEST_F(ViewTest, RollEnchantsCopiesThePropertyOrNothing) {
    const container::EnchantView stamina{.slot = 4, .name = "+5 Stamina"};
    host.set_random_properties({{12, container::RandomPropertyView{.enchants = {stamina}}}});
    EXPECT_EQ(tooltip_item::roll_enchants(host.lua(), 12), std::vector<container::EnchantView>{stamina});
    EXPECT_TRUE(tooltip_item::roll_enchants(host.lua(), 13).empty());
}

TEST_F(ViewTest, AddMoneyRunsTheHandlerAndRecordsItsError) {
    (void)host.run("T:SetScript('OnTooltipAddMoney', function() money = arg1 end)");
    lua_State* L = host.lua();
    lua_getglobal(L, "T");
    // The handle is taken while the wrapper is on the stack and is used after the pop; the event
    // needs only the handle.
    const auto frame = object::frame_handle_of(L, -1);
    lua_pop(L, 1);
    ASSERT_TRUE(frame.has_value());
    // The amount reaches the handler as the global arg1, which the handler copies into `money` so
    // that it can be read afterwards.
    tooltip_item::fire_add_money(L, *frame, 12345);
    EXPECT_EQ(eval("money"), "12345");
    (void)host.take_errors();
    (void)host.run("T:SetScript('OnTooltipAddMoney', function() error('no purse') end)");
    // The handler's error does not come back to the caller; it goes into the host's error list.
    // That list was emptied just before, so exactly one entry must come from this call.
    tooltip_item::fire_add_money(L, *frame, 1);
    const auto errors = host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no purse"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace quarnel_ui::script::testing

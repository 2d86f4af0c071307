/*
 * Drives the action bar and the pet bar through the Lua pickup and place functions, then checks
 * the cursor, the bars, the events and the requests queued for the game. Action requests are
 * single pairs of slot and packed value, while pet requests come in batches, so the two writes of
 * a swap stay together. Scripts count pet slots from 1, but the queued pet positions count from 0.
 * Picking up while something is held places it instead, so the tests reset the cursor between
 * independent pickups. The last test goes through the host's public setters and takers instead of
 * the model.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cursor_fixture.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/cursor/pet.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace quarnel_ui::script::testing {
namespace {

using action::ActionSlot;
using cursor::StoredPetAction;
using Sets = std::vector<std::pair<uint32_t, uint32_t>>;
using Batches = std::vector<Sets>;

// A packed pet action has its kind in the top byte and its id below: pet_spell(17253) is
// 0x01004365. An id of 0 stands for an empty spell place. The id has to fit below the top byte, or
// the OR would change the kind.
constexpr uint32_t pet_spell(uint32_t id) { return 0x01000000u | id; }
// The same layout with kind 7; command(2) is the attack button in these tests.
constexpr uint32_t command(uint32_t id) { return 0x07000000u | id; }
constexpr uint32_t reaction(uint32_t id) { return 0x06000000u | id; }

class CursorBar : public CursorHost {
protected:
    // Returns the queue and leaves it empty, so a check sees just the requests made since the last
    // call. Calling it and dropping the result discards old requests.
    Sets action_sets() { return std::exchange(model()->action_sets, {}); }
    Batches pet_sets() { return std::exchange(model()->pet_sets, {}); }
    // Lists the packed values in bar order, counted from 0: script slot 2 is element 1.
    std::vector<uint32_t> pet_bar() {
        std::vector<uint32_t> out;
        for (const StoredPetAction& r : model()->pet_bar->actions) out.push_back(r.view.action);
        return out;
    }
    // For a command or reaction the texture is the name of a Lua global, resolved at pickup; for a
    // spell it is the icon path itself.
    static StoredPetAction slot(uint32_t action, std::optional<std::string> texture) {
        StoredPetAction stored;
        stored.view.action = action;
        stored.view.texture = std::move(texture);
        return stored;
    }
    // Slots: attack command, a pet spell, an empty spell place, a reaction.
    void stock_pet_bar(bool usable = true) {
        // Replaces the whole bar, so changes made by an earlier step are gone. The reference
        // points into the model and is used while the handle m is still alive.
        auto m = model();
        auto& bar = *m->pet_bar;
        bar.actions = {slot(command(2), "PET_ATTACK_TEXTURE"), slot(pet_spell(17253), "Interface\\Icons\\Ability_Bite"),
                       slot(pet_spell(0), std::nullopt), slot(reaction(1), "PET_DEFENSIVE_TEXTURE")};
        bar.has_action_bar = true;
        // The usable flag decides whether write_slot accepts a write; can_rearrange, set below,
        // decides whether the script may pick up or place at all.
        bar.actions_usable = usable;
        bar.can_rearrange = true;
    }
};

TEST_F(CursorBar, PlacingSpellsMacrosAndItems) {
    // The last field marks the spell as passive. Placing it is refused with an error message, and
    // the spell stays on the cursor.
    model()->cursor->payload = cursor::payload::Spell{"spell", std::nullopt, 1, 133, true};
    EXPECT_EQ(eval("PlaceAction(1)"), "false");
    EXPECT_EQ(model()->session_state->ui_errors, (std::vector<std::string>{"ERR_PASSIVE_ABILITY"}));
    EXPECT_TRUE(host().cursor_payload().has_value());

    model()->cursor->payload = cursor::payload::Spell{"spell", "Fireball", 1, 133, false};
    EXPECT_EQ(eval("PlaceAction(1)"), "true");
    // A spell's packed value is its bare id, as its kind in the top byte is 0. Macros use 64 there
    // and items 128.
    EXPECT_EQ(action_sets(), (Sets{{1, 133}}));
    EXPECT_FALSE(host().cursor_payload().has_value());
    EXPECT_EQ(model()->action_slots->at(1), (ActionSlot{"Fireball", 133, 0, false, 0}));

    // Onto a slot holding macro 3: the macro comes onto the cursor.
    model()->action_slots[1] = ActionSlot{"M", 3, 0, false, 64};
    model()->cursor->payload = cursor::payload::Spell{"spell", std::nullopt, 1, 133, false};
    EXPECT_EQ(eval("PlaceAction(1)"), "true");
    // The displaced macro arrives as an action payload with the slot it came from, its id 3 and
    // its kind 64.
    EXPECT_EQ(host().cursor_payload(), (cursor::CursorPayload{cursor::payload::Action{"M", 1, 3, 64}}));

    cursor::CursorItem item;
    item.item_id = 0x01000000u | 6948;  // only the low 24 bits go into the packed value
    model()->cursor->payload = cursor::payload::Item{item};
    EXPECT_EQ(eval("PlaceAction(2)"), "false");  // not usable
    item.usable = true;
    model()->cursor->payload = cursor::payload::Item{item};
    // Both queues still hold entries from the placements above, so they are emptied before the
    // exact comparisons below.
    action_sets();
    take_events();
    EXPECT_EQ(eval("PlaceAction(2)"), "true");
    // 128 in the top byte marks an item, giving 0x80001B24. The 0x01000000 set in the item id
    // above is masked off, or it would have changed the kind.
    EXPECT_EQ(action_sets(), (Sets{{2, (128u << 24) | 6948}}));
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID"}));  // no item unlock

    // These payloads have no place on the action bar: the call answers false and the cursor keeps
    // them unchanged.
    for (cursor::CursorPayload p : {cursor::CursorPayload{cursor::payload::Money{5}},
                                    cursor::CursorPayload{cursor::payload::PetAction{}},
                                    cursor::CursorPayload{cursor::payload::MerchantOffer{}}}) {
        model()->cursor->payload = p;
        EXPECT_EQ(eval("PlaceAction(3)"), "false");
        EXPECT_EQ(host().cursor_payload(), p);
    }
}

TEST_F(CursorBar, PickupTakesTheSlotOrPlacesWhatIsHeld) {
    model()->action_slots[5] = ActionSlot{"Hearth", 6948, 1, false, 128};
    EXPECT_EQ(eval("PickupAction(5)"), "true");
    EXPECT_EQ(host().cursor_payload(), (cursor::CursorPayload{cursor::payload::Action{"Hearth", 5, 6948, 128}}));
    // Emptying a slot is sent to the game as a write of 0.
    EXPECT_EQ(action_sets(), (Sets{{5, 0}}));
    EXPECT_FALSE(model()->action_slots->contains(5));
    EXPECT_EQ(eval("PickupAction(6)"), "true");  // held: places onto the empty slot 6
    EXPECT_EQ(action_sets(), (Sets{{6, (128u << 24) | 6948}}));
    EXPECT_EQ(eval("PickupAction(5)"), "false");  // empty slot, empty cursor
    model()->cursor->payload = cursor::payload::Macro{std::nullopt, 20};
    EXPECT_EQ(eval("PickupAction(6)"), "true");
    EXPECT_EQ(action_sets(), (Sets{{6, (64u << 24) | 20}}));
    // The item displaced by the macro now names slot 6 as its source, where it last lay, and not
    // slot 5, where it was first picked up.
    EXPECT_EQ(host().cursor_payload(), (cursor::CursorPayload{cursor::payload::Action{"Hearth", 6, 6948, 128}}));
}

TEST_F(CursorBar, WriteSlotRules) {
    struct Case {
        const char* what;
        uint32_t position;
        uint32_t packed;
        bool passive;
        // In the rows below the answer gives, in order: whether the old value moved to another
        // place, that place, whether it was displaced from the bar, and the old value itself. A
        // plain write has no such place and reports 4, the length of the bar. No answer means that
        // nothing was written.
        std::optional<cursor::pet::SlotWrite> answer;
        std::vector<uint32_t> bar;
        Batches batches;
    };
    const std::vector<uint32_t> start{command(2), pet_spell(17253), pet_spell(0), reaction(1)};
    // In the swap row 0xC1004365 goes to position 2 and matches 0x01004365 at position 1 once the
    // top two bits are ignored. Position 1 receives the old content of position 2, so the spell
    // doesn't appear twice. A command is not displaced but moved to the empty spell place. In both
    // batches the moved value comes first and the new one second.
    const Case cases[] = {
        {"same value", 1, pet_spell(17253), false, std::nullopt, start, {}},
        {"passive pet spell", 2, pet_spell(99), true, std::nullopt, start, {}},
        {"beyond the bar", 4, pet_spell(99), false, std::nullopt, start, {}},
        {"swap with its twin (autocast ignored)", 2, 0xC0000000u | pet_spell(17253), false,
         cursor::pet::SlotWrite{true, 1, false, pet_spell(0)},
         {command(2), pet_spell(0), 0xC0000000u | pet_spell(17253), reaction(1)},
         {{{1, pet_spell(0)}, {2, 0xC0000000u | pet_spell(17253)}}}},
        {"command moves to the empty place", 0, pet_spell(99), false,
         cursor::pet::SlotWrite{true, 2, false, command(2)},
         {pet_spell(99), pet_spell(17253), command(2), reaction(1)},
         {{{2, command(2)}, {0, pet_spell(99)}}}},
        {"plain write displaces", 1, pet_spell(99), false, cursor::pet::SlotWrite{false, 4, true, pet_spell(17253)},
         {command(2), pet_spell(99), pet_spell(0), reaction(1)},
         {{{1, pet_spell(99)}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restocking the bar and emptying the queue make the rows independent of their order.
        stock_pet_bar();
        pet_sets();
        auto m = model();
        EXPECT_EQ(cursor::pet::write_slot(*m, c.position, c.packed, c.passive), c.answer);
        std::vector<uint32_t> bar;
        for (const StoredPetAction& r : m->pet_bar->actions) bar.push_back(r.view.action);
        EXPECT_EQ(bar, c.bar);
        EXPECT_EQ(m->pet_sets, c.batches);
        m->pet_sets.clear();
    }
    // Not usable: refused.
    stock_pet_bar(false);
    auto m = model();
    // The same write succeeds in the table's last row, so the usable flag alone makes the
    // difference.
    EXPECT_FALSE(cursor::pet::write_slot(*m, 1, pet_spell(99), false).has_value());
}

TEST_F(CursorBar, CommandSlotWithoutRoomRefusesAndLosesTheHeldAction) {
    stock_pet_bar();
    {
        auto m = model();
        // With the last empty place filled, the attack command at position 0 has nowhere to move.
        m->pet_bar->actions[2].view.action = pet_spell(5);  // no empty place left
        m->cursor->payload = cursor::payload::PetAction{std::nullopt, 9, pet_spell(99), false};
    }
    // The held spell is aimed at the command's slot. The write fails and sends nothing, yet the
    // cursor is emptied all the same.
    EXPECT_EQ(eval("PickupPetAction(1)"), "false");
    EXPECT_FALSE(host().cursor_payload().has_value());
    EXPECT_TRUE(pet_sets().empty());
}

TEST_F(CursorBar, PickingUpFixedButtonsCopiesAndResolvesTheIcon) {
    stock_pet_bar();
    // The button stores the global's name, so the icon on the cursor depends on the value the
    // script gives that global.
    run("PET_ATTACK_TEXTURE = 'Interface\\\\Icons\\\\Ability_GhoulFrenzy'");
    EXPECT_EQ(eval("PickupPetAction(1)"), "true");
    const auto held = host().cursor_payload();
    ASSERT_TRUE(held.has_value());
    const auto& action = std::get<cursor::payload::PetAction>(*held);
    EXPECT_EQ(action.icon, "Interface\\Icons\\Ability_GhoulFrenzy");
    EXPECT_EQ(action.packed, command(2));
    EXPECT_EQ(pet_bar()[0], command(2));  // the bar keeps it
    EXPECT_TRUE(pet_sets().empty());
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "PET_BAR_SHOWGRID"}));

    // Without this reset the next PickupPetAction would place the held command instead of picking
    // one up.
    model()->cursor->payload.reset();
    EXPECT_EQ(eval("PickupPetAction(4)"), "true");  // PET_DEFENSIVE_TEXTURE is nil
    EXPECT_FALSE(std::get<cursor::payload::PetAction>(*host().cursor_payload()).icon.has_value());

    // A global whose read raises names no texture, and the pickup still stands.
    model()->cursor->payload.reset();
    // PET_DEFENSIVE_TEXTURE is not defined, so reading it now reaches __index and raises instead
    // of giving nil.
    run("setmetatable(_G, {__index = function() error('no such global') end})");
    EXPECT_EQ(eval("PickupPetAction(4)"), "true");
    EXPECT_FALSE(std::get<cursor::payload::PetAction>(*host().cursor_payload()).icon.has_value());
}

TEST_F(CursorBar, PickingUpASpellEmptiesItsPlaceAndPlacingItBackRefills) {
    stock_pet_bar();
    // The value is 0x41124365. Pickup clears the low 16 bits, which leaves 0x41120000 in the bar.
    model()->pet_bar->actions[1].view.action = 0x40000000u | pet_spell(0x00120000u | 17253);
    EXPECT_EQ(eval("PickupPetAction(2)"), "true");
    EXPECT_EQ(pet_bar()[1], 0x40000000u | pet_spell(0x00120000u));  // autocast, type and bits 16-23 stay
    EXPECT_EQ(pet_sets(), (Batches{{{1, 0x40000000u | pet_spell(0x00120000u)}}}));
    // The second call finds the spell on the cursor and places it back, restoring the full value
    // in one write.
    EXPECT_EQ(eval("PickupPetAction(2)"), "true");
    EXPECT_EQ(pet_bar()[1], 0x40000000u | pet_spell(0x00120000u | 17253));
    EXPECT_EQ(pet_sets(), (Batches{{{1, 0x40000000u | pet_spell(0x00120000u | 17253)}}}));
}

TEST_F(CursorBar, PetSlotRangeAndPermission) {
    stock_pet_bar();
    EXPECT_EQ(eval("PickupPetAction(11)"), "false");
    model()->cursor->payload = cursor::payload::PetAction{std::nullopt, 2, pet_spell(5), false};
    // Slot 11 is out of range. With an empty cursor the call just fails, but a held action is
    // dropped from the cursor.
    EXPECT_EQ(eval("PickupPetAction(11)"), "false");
    EXPECT_FALSE(host().cursor_payload().has_value());
    model()->pet_bar->can_rearrange = false;
    model()->cursor->payload = cursor::payload::PetAction{std::nullopt, 2, pet_spell(5), false};
    take_events();
    // Without permission the same slot leaves the held action alone, so the permission is checked
    // before the range.
    EXPECT_EQ(eval("PickupPetAction(11)"), "false");
    EXPECT_EQ(eval("PickupPetAction(2)"), "false");
    EXPECT_TRUE(host().cursor_payload().has_value());
    EXPECT_TRUE(take_events().empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing

namespace quarnel_ui::script::testing {
namespace {

// The game side's road: snapshots in, a script drags, the requests come out once.
TEST_F(CursorHost, GameSideFeedsAndTakesTheBars) {
    host().set_action(5, action::ActionSlot{"Fireball", 133, 0, false, 0});
    pet::PetActionView attack;
    attack.action = 0x07000002u;
    attack.texture = "PET_ATTACK_TEXTURE";
    pet::PetActionView empty;
    empty.action = 0x01000000u;
    host().set_pet_actions(true, true, true, {attack, empty});
    // Slot 5 is emptied and its spell placed on slot 7. The attack command is copied from pet slot
    // 1 and placed on pet slot 2. The closing PlaceAction(1) finds the cursor empty and queues
    // nothing.
    run("PickupAction(5) PlaceAction(7) PickupPetAction(1) PickupPetAction(2) PlaceAction(1)");
    EXPECT_EQ(host().take_action_sets(), (std::vector<std::pair<uint32_t, uint32_t>>{{5, 0}, {7, 133}}));
    EXPECT_TRUE(host().take_action_sets().empty());
    // The copy of the attack command, placed on the empty spell place, finds itself at 0: a swap.
    EXPECT_EQ(host().take_pet_set_actions(),
              (std::vector<std::vector<std::pair<uint32_t, uint32_t>>>{{{0, 0x01000000u}, {1, 0x07000002u}}}));
    EXPECT_TRUE(host().take_ui_errors().empty());
    EXPECT_FALSE(host().cursor_payload().has_value());
}

}  // namespace
}  // namespace quarnel_ui::script::testing

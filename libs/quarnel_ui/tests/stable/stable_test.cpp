// The stable functions over a real host: the window's readers, selection across stores, the drags
// between the current-pet slot and the stable slots, and the verb gates.
#include "quarnel_ui/script/stable/state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

#include "../eval_host_fixture.hpp"

namespace {

using quarnel_ui::script::stable::StableIntent;
using quarnel_ui::script::stable::StablePetSlot;
using quarnel_ui::script::stable::StableState;
using StableHost = quarnel_ui::script::testing::EvalHost;
using Intents = std::vector<StableIntent>;

StablePetSlot pet(std::string name, uint32_t number) {
    StablePetSlot slot;
    slot.name = std::move(name);
    // Built from slot.name because the parameter has already been moved from. A pet called Fang
    // gets an icon ending in "_Fang".
    slot.icon = "Interface\\Icons\\Ability_Hunter_Pet_" + slot.name;
    slot.family = "Wolf";
    slot.pet_number = number;
    slot.level = 20;
    slot.food_types = {"Meat", "Fish"};
    return slot;
}

// Slot 0 is the current pet and slots 1 and 2 are the stable. Whether a pet is out is a separate
// flag and does not follow from slot 0, and num_slots counts the bought slots, not the filled
// ones. The pet numbers 11, 22 and 33 show which pet an intent is about.
StableState window(bool current, bool first, bool second, uint32_t num_slots, bool active) {
    StableState state;
    if (current) state.slots[0] = pet("Fang", 11);
    if (first) state.slots[1] = pet("Claw", 22);
    if (second) state.slots[2] = pet("Howl", 33);
    state.num_slots = num_slots;
    state.next_slot_cost = 5000;
    state.has_active_pet = active;
    return state;
}

TEST(StableApi, ReadersAnswerTheWindowOrTheirDefaults) {
    StableHost h;
    // Counts its arguments with nils included, so 0 means that a function returned nothing at all.
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    // Turns each of the five results into text before unpacking, because a nil in the middle could
    // cut the list short.
    const char* info = "local r = {GetStablePetInfo(0)} for i = 1, 5 do r[i] = tostring(r[i]) end return unpack(r)";
    EXPECT_EQ(h.eval(info), "nil,nil,0,nil,nil");
    // No window has been stored yet. The selection starts at -1, since 0 is a real slot, the
    // current pet's.
    EXPECT_EQ(h.eval("return GetSelectedStablePet(), GetNumStableSlots(), GetNumStablePets(), GetNextStableSlotCost(), "
                     "nargs(GetStablePetFoodTypes(0))"),
              "-1,0,0,0,0");
    h.host.set_stable(window(true, false, false, 1, true));
    EXPECT_EQ(h.eval(info), "Interface\\Icons\\Ability_Hunter_Pet_Fang,Fang,20,Wolf,nil");
    EXPECT_EQ(h.eval("return GetNumStablePets(), GetNumStableSlots(), GetNextStableSlotCost(), GetStablePetFoodTypes(0)"),
              "1,1,5000,Meat,Fish");
    // A slot past the end and a negative one give an empty list and no error, whereas leaving out
    // the index raises.
    EXPECT_EQ(h.eval("return nargs(GetStablePetFoodTypes(3)), nargs(GetStablePetFoodTypes(-1))"), "0,0");
    EXPECT_EQ(h.eval("GetStablePetInfo()"), "error: runtime error: bad argument #1 (number expected, got nil)");
}

TEST(StableApi, SelectionFollowsClicksAndEveryStoreResetsIt) {
    StableHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    h.host.set_stable(window(false, true, false, 2, false));
    struct Case {
        const char* call;
        const char* want;  // the click's result, then the selected slot
    };
    // The cursor is empty, so each click selects and does not drop anything. The cases share one
    // host and run in order: slots 2 and 7 clear what the case before them had selected.
    const Case cases[] = {
        {"return ClickStablePet(1), GetSelectedStablePet()", "1,1"},
        {"return ClickStablePet(2), GetSelectedStablePet()", "1,-1"},  // empty slot: nothing selected
        {"return ClickStablePet(0), GetSelectedStablePet()", "1,0"},   // the empty current-pet slot still selects
        {"return ClickStablePet(7), GetSelectedStablePet()", "1,-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.eval(c.call), c.want) << c.call;
    // An index is a whole number: a fraction raises and leaves the selection.
    EXPECT_EQ(h.eval("return ClickStablePet(0.5)"), "error: runtime error: bad argument #1 (number has no integer representation)");
    EXPECT_EQ(h.eval("return GetSelectedStablePet()"), "-1");
    // Selects the stabled pet first, so that the reset by the next store can be seen.
    ASSERT_TRUE(h.host.run("ClickStablePet(1)"));
    EXPECT_EQ(h.host.stable_selection(), 1);
    h.host.set_stable(window(false, true, false, 2, false));  // the same pet is still stabled
    EXPECT_EQ(h.host.stable_selection(), -1);
}

TEST(StableApi, PetNumbersPastTwoToTheThirtyOneStayThePetsOwn) {
    StableHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    StableState state = window(false, true, false, 2, false);
    state.slots[1]->pet_number = 0xFFFF'FFFFu;  // would read as the current pet's -1 in 32 bits
    h.host.set_stable(state);
    // The answer must be the slot that was clicked. A -1 or a 0 would mean that the large pet
    // number was taken for no selection or for the current pet.
    EXPECT_EQ(h.eval("ClickStablePet(1) return GetSelectedStablePet()"), "1");
}

TEST(StableApi, DragsBecomeVerbsAndEveryDropEmptiesTheCursor) {
    struct Case {
        const char* name;
        StableState state;
        // The pick-up puts the pet on the cursor, and the click that follows is then a drop and
        // not a selection.
        const char* drag;
        Intents want;
    };
    // The first two cases differ only in the number of bought slots: slot 2 takes the pet when 2
    // are bought and not when 1 is. A swap names the stabled pet, 22, whichever way the drag goes.
    // Taking 22 out is a swap while a pet is out and a plain unstable while none is. Moving a pet
    // between stable slots asks for nothing.
    const Case cases[] = {
        {"current pet onto a slot not bought", window(true, false, false, 1, true),
         "PickupStablePet(0) ClickStablePet(2)", {}},
        {"current pet onto a bought empty slot", window(true, false, false, 2, true),
         "PickupStablePet(0) ClickStablePet(2)", {StableIntent{StableIntent::Stable{}}}},
        {"current pet onto a stabled pet", window(true, true, false, 1, true), "PickupStablePet(0) ClickStablePet(1)",
         {StableIntent{StableIntent::Swap{22}}}},
        {"stabled pet out while one is out", window(true, true, false, 1, true), "PickupStablePet(1) ClickStablePet(0)",
         {StableIntent{StableIntent::Swap{22}}}},
        {"stabled pet out while none is", window(false, true, false, 1, false), "PickupStablePet(1) ClickStablePet(0)",
         {StableIntent{StableIntent::Unstable{22}}}},
        {"stabled pet onto the other slot", window(false, true, false, 2, false),
         "PickupStablePet(1) ClickStablePet(2)", {}},
        {"dropped where it came from", window(true, false, false, 2, true), "PickupStablePet(0) ClickStablePet(0)", {}},
        {"dropped outside the slots", window(true, false, false, 2, true), "PickupStablePet(0) ClickStablePet(3)", {}},
    };
    // Each case gets a new host, so no cursor, selection or queued intent is carried over.
    for (const Case& c : cases) {
        StableHost h;
        h.host.set_stable(c.state);
        ASSERT_TRUE(h.host.run(c.drag)) << c.name;
        EXPECT_EQ(h.host.take_stable_intents(), c.want) << c.name;
        // Holds for the cases without an intent too: a refused drop must not leave the pet stuck
        // on the cursor.
        EXPECT_FALSE(h.host.cursor_payload().has_value()) << c.name;
    }
}

TEST(StableApi, PickupNeedsAPetWithAnIconAndFreesAHeldBagItem) {
    StableHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    StableState state = window(true, true, false, 1, true);
    // Slot 1 keeps its pet and loses just the icon. Together with the empty slot 2 and the missing
    // slot 9 this gives three reasons to refuse, none of which raises an error.
    state.slots[1]->icon.reset();
    h.host.set_stable(state);
    ASSERT_TRUE(h.host.run("PickupStablePet(1) PickupStablePet(2) PickupStablePet(9)"));
    EXPECT_FALSE(h.host.cursor_payload().has_value());
    // A bag item on the cursor is dropped by the pick-up: its slot is unlocked, not left locked.
    quarnel_ui::script::cursor::CursorItem item;
    item.bag = 1;
    item.slot = 4;
    // The item is put on the cursor through the model directly, so the test needs no bag contents.
    h.host.model_mut()->cursor->payload = quarnel_ui::script::cursor::payload::Item{item};
    // The tap has to be on before the pick-up, so that the events it causes are recorded. The tick
    // runs before they are read.
    h.host.set_event_tap(true);
    ASSERT_TRUE(h.host.run("PickupStablePet(0)"));
    h.host.tick(0.0f);
    bool unlocked = false;
    // Other events may be recorded too, so the loop looks for the one name and takes it only with
    // two arguments.
    for (const auto& [name, args] : h.host.take_tapped_events())
        if (name == "ITEM_LOCK_CHANGED" && args.size() == 2) unlocked = true;
    EXPECT_TRUE(unlocked);
    // The payload is kept in a local because get_if below returns a pointer into it.
    const auto held = h.host.cursor_payload();
    ASSERT_TRUE(held.has_value());
    const auto* stabled = std::get_if<quarnel_ui::script::cursor::payload::StabledPet>(&*held);
    ASSERT_NE(stabled, nullptr);
    EXPECT_EQ(stabled->slot, 0);
}

TEST(StableApi, VerbGates) {
    struct Case {
        const char* name;
        // An empty optional stands for no open window and is passed on to set_stable as it is.
        std::optional<StableState> state;
        uint64_t money;
        const char* call;
        Intents want;
    };
    StableState full = window(true, true, true, 2, true);
    StableState free_slot = window(false, true, false, 1, false);
    // A copy of free_slot that differs only in the price, so the refusal below can come from
    // nothing else.
    StableState no_cost = free_slot;
    no_cost.next_slot_cost = 0;
    // Without a window every verb is dropped silently. StablePet is queued although no pet is out
    // and the one bought slot is taken. UnstablePet skips the empty slot 2 and the current pet's
    // slot 0, so one intent is left of three calls. The price is 5000: exactly that much money
    // buys, 4999 does not. A price of 0 means there is nothing to buy, even with plenty of money.
    const Case cases[] = {
        {"no window", std::nullopt, 99999, "StablePet() UnstablePet(1) BuyStableSlot()", {}},
        {"stable", free_slot, 0, "StablePet()", {StableIntent{StableIntent::Stable{}}}},
        {"unstable", free_slot, 0, "UnstablePet(1) UnstablePet(2) UnstablePet(0)", {StableIntent{StableIntent::Unstable{22}}}},
        {"unstable with a pet out", full, 0, "UnstablePet(1)", {}},
        {"buy", free_slot, 5000, "BuyStableSlot()", {StableIntent{StableIntent::BuySlot{}}}},
        {"buy short of money", free_slot, 4999, "BuyStableSlot()", {}},
        {"buy with every slot bought", full, 99999, "BuyStableSlot()", {}},
        {"buy without a price", no_cost, 99999, "BuyStableSlot()", {}},
    };
    for (const Case& c : cases) {
        StableHost h;
        h.host.set_money(c.money);
        h.host.set_stable(c.state);
        ASSERT_TRUE(h.host.run(c.call)) << c.name;
        EXPECT_EQ(h.host.take_stable_intents(), c.want) << c.name;
    }
    StableHost h;
    ASSERT_TRUE(h.host.run("function nargs(...) return arg.n end"));
    // Nothing has asked to close yet, so the true further down comes from the script's call.
    EXPECT_FALSE(h.host.take_stable_close());
    // SetPetStablePaperdoll just has to accept a table without raising. Closing works although
    // this host never stored a window.
    ASSERT_TRUE(h.host.run("SetPetStablePaperdoll({}) ClosePetStables()"));
    EXPECT_TRUE(h.host.take_stable_close());
    // The take resets the request, so the game side sees each close once.
    EXPECT_FALSE(h.host.take_stable_close());
}

}  // namespace

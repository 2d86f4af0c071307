// The inventory slot functions against stored worn, bank-bag and container slots: the alert rule
// and its event, counts, durability, the slot name table, the view built from a container slot, the
// accepted id ranges and the repair cursor's queue.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/char_stats.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using char_stats::EquipmentSlots;
using char_stats::InvSlotView;
using testing::SlotBuilder;

// Returns the whole error text so that the caller can look for its own message in it. The check
// does not stop the test, so a call that succeeds by mistake is reported together with what it
// answered.
std::string expect_raises(testing::SheetHost& h, const std::string& call) {
    const std::string got = h.answer(call);
    EXPECT_EQ(got.rfind("error: ", 0), 0u) << call << " -> " << got;
    return got;
}

TEST(CharStatsSlots, AlertLevelsFollowDurabilityFlagsAndAmmunition) {
    // An empty optional stands for an empty slot. That is a different input from a slot holding
    // item id 0, although both give level 0.
    struct Case {
        const char* what;
        std::optional<InvSlotView> chest;
        std::optional<InvSlotView> ammo;
        uint8_t chest_level;
        uint8_t ammo_level;
    };
    // Of a maximum of 60, 5 is low and gives level 3, 6 gives nothing and 0 gives level 4. Flag 8
    // suppresses the durability alert, but flag 16 gives level 4 even at full durability, also
    // when both are set (24). Ammunition goes by its count instead: 20 gives level 3 and 21 none.
    const std::vector<Case> cases = {
        {"5 of 60", SlotBuilder(10).durability(5, 60), std::nullopt, 3, 0},
        {"1 of 60", SlotBuilder(10).durability(1, 60), std::nullopt, 3, 0},
        {"0 of 60", SlotBuilder(10).durability(0, 60), std::nullopt, 4, 0},
        {"6 of 60", SlotBuilder(10).durability(6, 60), std::nullopt, 0, 0},
        {"no durability", SlotBuilder(10), std::nullopt, 0, 0},
        {"exempt", SlotBuilder(10).durability(0, 60).flags(8), std::nullopt, 0, 0},
        {"broken flag", SlotBuilder(10).durability(60, 60).flags(16), std::nullopt, 4, 0},
        {"broken and exempt", SlotBuilder(10).durability(60, 60).flags(24), std::nullopt, 4, 0},
        {"item id 0", SlotBuilder(0).durability(0, 60).flags(16), std::nullopt, 0, 0},
        {"20 arrows", std::nullopt, SlotBuilder(2512).count(20), 0, 3},
        {"21 arrows", std::nullopt, SlotBuilder(2512).count(21), 0, 0},
        {"ammo id 0", std::nullopt, SlotBuilder(0).count(1), 0, 0},
    };
    for (const Case& c : cases) {
        EquipmentSlots slots{};
        slots[char_stats::slot::chest] = c.chest;
        slots[char_stats::slot::ammo] = c.ammo;
        const std::array<uint8_t, char_stats::alert_count> levels = char_stats::inventory_alerts(slots);
        EXPECT_EQ(levels[2], c.chest_level) << c.what;  // the chest is the third alert
        EXPECT_EQ(levels[11], c.ammo_level) << c.what;
        // Checks the ten alerts not under test, so a level written to a neighbouring index fails
        // as well.
        for (size_t i : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(levels[i], 0) << c.what << " " << i;
    }

    // Each alert index belongs to its slot.
    EquipmentSlots all{};
    // The position in this array is the alert index and the value is the slot it watches. The
    // numbers skip slots, so the two differ: slot 5 is alert 2 and slot 16 is alert 8.
    const uint32_t order[11] = {1, 3, 5, 6, 7, 8, 9, 10, 16, 17, 18};
    for (uint32_t s : order) all[s] = SlotBuilder(10).durability(0, 60);
    // These slots hold broken items but have no alert of their own. A wrong entry in the mapping
    // can pick one of them up in place of the right slot.
    for (uint32_t s : {2u, 4u, 11u, 12u, 13u, 14u, 15u, 19u}) all[s] = SlotBuilder(10).flags(16);  // no alerts
    const auto levels = char_stats::inventory_alerts(all);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(levels[i], 4) << i;
    // The ammunition slot, number 0, was left empty above, so the last alert stays 0 while the
    // other eleven are at 4.
    EXPECT_EQ(levels[11], 0);
}

TEST(CharStatsSlots, SetterFiresTheAlertEventOnEveryCallAfterStoring) {
    testing::SheetHost h;
    // The handler reads the alert level while the event is being delivered and keeps it in a
    // global, so the test can check both how often it ran and what it saw.
    ASSERT_TRUE(h.host
                    .run("seen = 0\n"
                         "local f = CreateFrame('Frame')\n"
                         "f:RegisterEvent('UPDATE_INVENTORY_ALERTS')\n"
                         "f:SetScript('OnEvent', function() seen = seen + 1; chest = GetInventoryAlertStatus(3) end)")
                    .has_value());
    EquipmentSlots slots{};
    slots[char_stats::slot::chest] = SlotBuilder(10).durability(5, 60);
    slots[char_stats::slot::ammo] = SlotBuilder(2512).count(20);
    h.host.set_inventory_slots(slots);
    h.host.set_inventory_slots(slots);  // nothing changed: fired again
    EXPECT_EQ(h.answer("seen, chest"), "2,3");
    // Scripts count alerts from 1, so 12 is the ammunition alert, held at level 3 by the 20
    // arrows. The numbers just outside the range, 0 and 13, answer 0.
    EXPECT_EQ(h.answer("GetInventoryAlertStatus(12), GetInventoryAlertStatus(0), GetInventoryAlertStatus(13)"),
              "3,0,0");
    // A negative number is an argument error, not just another number outside the range.
    EXPECT_NE(expect_raises(h, "GetInventoryAlertStatus(-1)").find("bad argument #1"), std::string::npos);
    h.host.set_bank_bag_slots({});  // fires nothing
    EXPECT_EQ(h.answer("seen"), "2");
}

// One id space covers several stores. Ids 0 to 23 are worn slots, 40 to 63 the bank, 64 to 69 the
// bank bags and 82 to 113 the key ring; the gaps between them are refused.
TEST(CharStatsSlots, ItemCountByIdRange) {
    testing::SheetHost h;
    EquipmentSlots slots{};
    slots[0] = SlotBuilder(2512).count(200);
    slots[16] = SlotBuilder(1).count(1);
    // The same bag is worn here and placed in the bank below. Worn at id 20 it answers 150, and as
    // a bank bag at id 64 it answers 0.
    slots[20] = SlotBuilder(2101).bag(150);  // a quiver showing its arrows
    slots[21] = SlotBuilder(4496).count(1);
    h.host.set_inventory_slots(slots);
    char_stats::BankBagSlots bank_bags{};
    bank_bags[0] = SlotBuilder(2101).bag(150);
    h.host.set_bank_bag_slots(bank_bags);
    container::ContainerState bank;
    // Container slots count from 1, so bank slot 1 is id 40 and key ring slot 32 is id 113.
    bank.slots[1].item_id = 858;
    bank.slots[1].count = 4;
    h.host.set_container(char_stats::bank_container, bank);
    container::ContainerState keys;
    keys.slots[32].item_id = 5396;
    keys.slots[32].count = 1;
    h.host.set_container(char_stats::key_ring_container, keys);

    struct Case {
        const char* call;
        const char* expected;
    };
    // An empty slot answers 1, not 0, and so does a unit with no slots to read. A script cannot
    // tell an empty slot from a single item by this function. The player token is matched without
    // regard to case.
    for (const Case& c : std::initializer_list<Case>{
             {"GetInventoryItemCount('player', 5)", "1"},  // empty
             {"GetInventoryItemCount('player', 0)", "200"},
             {"GetInventoryItemCount('player', '16')", "1"},
             {"GetInventoryItemCount('player', 20)", "150"},
             {"GetInventoryItemCount('player', 21)", "1"},
             {"GetInventoryItemCount('player', 64)", "0"},  // a bank bag never counts its contents
             {"GetInventoryItemCount('player', 40)", "4"},
             {"GetInventoryItemCount('player', 41)", "1"},
             {"GetInventoryItemCount('player', 113)", "1"},
             {"GetInventoryItemCount('PLAYER', 0)", "200"},
             {"GetInventoryItemCount('target', 0)", "1"},
             {"GetInventoryItemCount(0, 0)", "1"},
         })
        EXPECT_EQ(h.answer(c.call), c.expected) << c.call;
    // Ids in the gaps and a slot argument that is missing or not numeric share one message. The
    // chosen ids sit at the edges: 24 follows the last worn bag, 70 the last bank bag and 114 the
    // last key.
    for (const char* call : {"GetInventoryItemCount('player', 24)", "GetInventoryItemCount('player', 70)",
                             "GetInventoryItemCount('player', 81)", "GetInventoryItemCount('player', 114)",
                             "GetInventoryItemCount('player', -1)", "GetInventoryItemCount('player', 'x')",
                             "GetInventoryItemCount('player')"})
        EXPECT_NE(expect_raises(h, call).find("Invalid inventory slot in GetInventoryItemCount"), std::string::npos)
            << call;
    // The unit is checked apart from the slot and has its own usage message. A number such as 0
    // passes that check, since it converts to text.
    for (const char* call : {"GetInventoryItemCount(nil, 1)", "GetInventoryItemCount({}, 1)"})
        EXPECT_NE(expect_raises(h, call).find("Usage: GetInventoryItemCount(unit, slot)"), std::string::npos) << call;
}

TEST(CharStatsSlots, SlotReadersAndBrokenState) {
    testing::SheetHost h;
    EquipmentSlots slots{};
    slots[1] = SlotBuilder(100).texture("Interface\\Icons\\INV_Helmet_01").link("|Hitem:100|h[Cap]|h").quality(2);
    slots[3] = SlotBuilder(101).durability(0, 60);
    slots[5] = SlotBuilder(102).durability(60, 60).flags(24);  // broken but exempt: alert 4, not reported
    slots[6] = SlotBuilder(103).flags(16);
    // An item id of 0 counts as no item, so the quality of 3 and the broken flag set here must
    // both read as nil.
    slots[7] = SlotBuilder(0).flags(16).quality(3);
    // A current durability of 0 means broken only if the item has a maximum; with 0 of 0 the item
    // has no durability to lose.
    slots[8] = SlotBuilder(104).durability(0, 0);
    h.host.set_inventory_slots(slots);
    struct Case {
        const char* call;
        const char* expected;
    };
    // Missing data reads as nil, and so do slot numbers that match nothing. 4294967297 is not
    // reduced to its low 32 bits, or it would find slot 1. Slot 5 shows the two rules side by
    // side: its alert is level 4, while the broken reader answers nil because of the exempt flag.
    // The cooldown answers "0,0,1" even for a nil unit and slot 99.
    for (const Case& c : std::initializer_list<Case>{
             {"GetInventoryItemTexture('player', 1)", "Interface\\Icons\\INV_Helmet_01"},
             {"GetInventoryItemTexture('PLAYER', 1)", "Interface\\Icons\\INV_Helmet_01"},
             {"GetInventoryItemTexture('player', 3)", "nil"},
             {"GetInventoryItemTexture(nil, 1)", "nil"},
             {"GetInventoryItemTexture('target', 1)", "nil"},
             {"GetInventoryItemLink('player', 1)", "|Hitem:100|h[Cap]|h"},
             {"GetInventoryItemLink('player', -1)", "nil"},
             {"GetInventoryItemLink('player', 4294967297)", "nil"},
             {"GetInventoryItemQuality('player', 1)", "2"},
             {"GetInventoryItemQuality('player', 7)", "nil"},
             {"GetInventoryItemQuality('player', 2)", "nil"},
             {"GetInventoryItemBroken('player', 3)", "1"},
             {"GetInventoryItemBroken('player', 5)", "nil"},
             {"GetInventoryItemBroken('player', 6)", "1"},
             {"GetInventoryItemBroken('player', 7)", "nil"},
             {"GetInventoryItemBroken('player', 8)", "nil"},
             {"GetInventoryItemBroken('player', 1)", "nil"},
             {"GetInventoryAlertStatus(3)", "4"},
             {"GetInventoryItemCooldown('player', 1)", "0,0,1"},
             {"GetInventoryItemCooldown(nil, 99)", "0,0,1"},
             {"OffhandHasWeapon()", "nil"},
         })
        EXPECT_EQ(h.answer(c.call), c.expected) << c.call;
    // These readers accept a nil unit but not a table. The slot must be present and numeric, or
    // the call raises an error.
    for (const char* call : {"GetInventoryItemTexture({}, 1)", "GetInventoryItemLink('player', {})",
                             "GetInventoryItemLink('player')", "GetInventoryItemCooldown('player', 'x')"})
        EXPECT_NE(expect_raises(h, call).find("bad argument #"), std::string::npos) << call;
}

// The player's slots and the inspected ones are stored apart, and the token decides which are
// read. Both have an item in slot 1, so the texture shows which store answered.
TEST(CharStatsSlots, OtherTokensReadTheInspectedPlayerUnderItsExactToken) {
    testing::SheetHost h;
    EquipmentSlots mine{};
    mine[1] = SlotBuilder(100).texture("mine");
    h.host.set_inventory_slots(mine);
    char_stats::InspectView inspected;
    inspected.unit = "target";
    inspected.guid = 42;
    inspected.slots[1] = SlotBuilder(200).texture("theirs").link("|Hitem:200|h[Crown]|h");
    inspected.slots[23] = SlotBuilder(201).count(3);
    h.host.set_inspect(inspected);
    struct Case {
        const char* call;
        const char* expected;
    };
    // "player" matches in any case, while the inspected token has to match byte for byte, so
    // 'Target' finds nothing. An id in the bank range does not reach the player's bank through
    // another token; it gives the 1 of an empty slot.
    for (const Case& c : std::initializer_list<Case>{
             {"GetInventoryItemTexture('target', 1)", "theirs"},
             {"GetInventoryItemLink('target', 1)", "|Hitem:200|h[Crown]|h"},
             {"GetInventoryItemTexture('Target', 1)", "nil"},  // the inspected token compares exactly
             {"GetInventoryItemTexture('mouseover', 1)", "nil"},
             {"GetInventoryItemTexture('player', 1)", "mine"},
             {"GetInventoryItemTexture('target', 2)", "nil"},
             {"GetInventoryItemCount('target', 23)", "3"},
             {"GetInventoryItemCount('target', 40)", "1"},  // the bank is the player's only
         })
        EXPECT_EQ(h.answer(c.call), c.expected) << c.call;
    // Clearing the inspected view makes the token that worked above answer nil again.
    h.host.set_inspect(std::nullopt);
    EXPECT_EQ(h.answer("GetInventoryItemTexture('target', 1)"), "nil");
}

// The name is looked up without regard to case, and the answer is the slot id, the background
// texture and a third value that is 1 for the ranged slot and nil for the others listed.
TEST(CharStatsSlots, SlotNameTable) {
    testing::SheetHost h;
    const std::string prefix = "interface\\paperdoll\\UI-PaperDoll-Slot-";
    struct Case {
        const char* name;
        std::string expected;
    };
    // Some slots borrow another slot's texture, such as the ammunition slot using the ranged one
    // and the back slot the chest one. 'Bag3Slot' and 'Bag1' are different families: the first is
    // a worn bag at id 23, and the second starts a run where the id is 63 plus the number, so
    // 'Bag12' is 75.
    for (const Case& c : std::initializer_list<Case>{
             {"'headslot'", "1," + prefix + "Head.blp,nil"},
             {"'HEADSLOT'", "1," + prefix + "Head.blp,nil"},
             {"'AmmoSlot'", "0," + prefix + "Ranged.blp,nil"},
             {"'WristSlot'", "9," + prefix + "Wrists.blp,nil"},
             {"'BackSlot'", "15," + prefix + "Chest.blp,nil"},
             {"'RangedSlot'", "18," + prefix + "Ranged.blp,1"},
             {"'SecondaryHandSlot'", "17," + prefix + "SecondaryHand.blp,nil"},
             {"'Bag3Slot'", "23," + prefix + "Bag.blp,nil"},
             {"'Bag1'", "64," + prefix + "Bag.blp,nil"},
             {"'Bag12'", "75," + prefix + "Bag.blp,nil"},
         })
        EXPECT_EQ(h.answer(std::string("GetInventorySlotInfo(") + c.name + ")"), c.expected) << c.name;
    // The run of bag names ends at both 0 and 13, and a trailing space is not trimmed. The number
    // 12 is taken as the text "12", an unknown name and not a slot id.
    for (const char* name : {"'Bag13'", "'HeadSlot '", "'Bag0'", "''", "12"})
        EXPECT_NE(expect_raises(h, std::string("GetInventorySlotInfo(") + name + ")")
                      .find("Invalid inventory slot in GetInventorySlotInfo"),
                  std::string::npos)
            << name;
    // Without usable text the failure is a plain argument error, raised before the name is looked
    // up.
    for (const char* args : {"", "nil", "{}"})
        EXPECT_NE(expect_raises(h, std::string("GetInventorySlotInfo(") + args + ")").find("bad argument #1"),
                  std::string::npos)
            << args;
}

// A container slot carries less than a worn slot, so the view has to derive some fields and leave
// others at their defaults. Comparing whole views also catches a field that is filled by mistake.
TEST(CharStatsSlots, ViewFromAContainerSlot) {
    container::ContainerSlot slot;
    // Fitting the worn bag slots 20 to 23 is what marks the item as a container; the key below,
    // with slot 19, is not one.
    slot.equip_slots = {20, 21, 22, 23};
    slot.texture = "Interface\\Icons\\INV_Misc_Bag_09";
    // The name is not stored in the slot. It is cut out of this link, from between the brackets.
    slot.link = "|cffffffff|Hitem:4496:0:0:0|h[Small Brown Pouch]|h|r";
    slot.count = 1;
    slot.item_id = 4496;
    slot.locked = true;
    slot.usable = true;
    slot.bound = true;
    slot.lifetime_ms = 5000;
    slot.creator = "Nerys";
    slot.durability = std::pair<uint32_t, uint32_t>{3, 40};
    slot.flags = 16;
    slot.enchants = {container::EnchantView{0, false, "+5 Stamina", 0, std::nullopt}};
    const InvSlotView view = InvSlotView::from_container_slot(slot);
    // Starts from a default view, so the fields not assigned below assert that the conversion left
    // them alone, for example the flag 16 set on the source.
    InvSlotView expected;
    expected.enchants = slot.enchants;
    expected.texture = slot.texture;
    expected.name = "Small Brown Pouch";
    expected.link = slot.link;
    expected.creator = "Nerys";
    expected.is_container = true;
    expected.has_durability = true;
    expected.durability = 3;
    expected.max_durability = 40;
    expected.item_id = 4496;
    expected.count = 1;
    expected.usable = true;
    expected.soulbound = true;
    expected.locked = true;
    EXPECT_EQ(view, expected);  // no lifetime, no equipment slots, no flags, quality 0

    struct NameCase {
        std::optional<std::string> link;
        std::optional<std::string> name;
    };
    // The name starts after the first "|h[" and ends at the next "]|h". Without the opening mark,
    // or without the closing one, there is no name, but empty brackets give a name that is present
    // and empty. In the last link the earlier "]|h" is skipped, and the text after the first full
    // match is ignored.
    for (const NameCase& c : std::initializer_list<NameCase>{
             {std::nullopt, std::nullopt},
             {"[Key]", std::nullopt},
             {"|Hitem:5396|h[Key", std::nullopt},
             {"|h[]|h", ""},
             {"x]|h |h[Skeleton Key]|h[Other]|h", "Skeleton Key"},
         }) {
        container::ContainerSlot key;
        key.link = c.link;
        key.equip_slots = {19};
        // A pair is present, but its maximum is 0, so the view must report no durability.
        key.durability = std::pair<uint32_t, uint32_t>{0, 0};
        const InvSlotView v = InvSlotView::from_container_slot(key);
        EXPECT_EQ(v.name, c.name) << c.link.value_or("(none)");
        EXPECT_FALSE(v.is_container);
        EXPECT_FALSE(v.has_durability);
    }
}

// The two answers differ in the key ring range alone: ids 82 to 113 may be counted but are neither
// worn nor in the bank.
TEST(CharStatsSlots, ReaderAcceptsIdRanges) {
    struct Case {
        int64_t id;
        bool counted;
        bool worn_or_bank;
    };
    // Both edges of each range are listed, since a bound that is off by one changes the result
    // there and nowhere else.
    for (const Case& c : std::initializer_list<Case>{{0, true, true},
                                                     {23, true, true},
                                                     {24, false, false},
                                                     {39, false, false},
                                                     {40, true, true},
                                                     {69, true, true},
                                                     {70, false, false},
                                                     {81, false, false},
                                                     {82, true, false},
                                                     {113, true, false},
                                                     {114, false, false},
                                                     {-1, false, false}}) {
        // The function takes the script's id less one. Id 0 therefore arrives as 4294967295 and
        // must be accepted, while -1 arrives as 4294967294 and must be refused.
        const auto [counted, worn] = char_stats::inventory_slot_reader_accepts(uint32_t(c.id - 1));
        EXPECT_EQ(counted, c.counted) << c.id;
        EXPECT_EQ(worn, c.worn_or_bank) << c.id;
    }
}

// The id decides which of the two maps is searched, and a key that is absent costs 0.
TEST(CharStatsSlots, RepairCostByIdRange) {
    testing::SheetHost h;
    merchant::RepairCosts costs;
    // The worn costs are keyed by the id itself. The largest 32-bit number is stored as a key to
    // show that it is looked up here as it stands.
    costs.equipped = {{5, 120}, {64, 7}, {4294967295u, 9}};
    // The bagged costs are keyed by container and slot. Id 40 becomes slot 1 and id 63 slot 24 of
    // container -1, while id 113 becomes slot 32 of container -2. The entry for container 0
    // matches none of the ids below.
    costs.bagged = {{{-1, 1}, 30}, {{-1, 24}, 31}, {{-2, 32}, 40}, {{0, 1}, 50}};
    h.host.set_repair_costs(costs);
    struct Case {
        uint64_t slot;
        uint32_t cost;
    };
    auto m = h.host.model_mut();
    // Id 82 maps to slot 1 of container -2, which has no entry, so the cost is 0. The last id is 5
    // above the 32-bit range and must not wrap round to slot 5 with its cost of 120.
    for (const Case& c : std::initializer_list<Case>{{5, 120},
                                                     {6, 0},
                                                     {40, 30},
                                                     {63, 31},
                                                     {113, 40},
                                                     {82, 0},
                                                     {64, 7},  // a bank bag slot: the equipped map
                                                     {4294967295u, 9},
                                                     {4294967296u + 5, 0}})
        EXPECT_EQ(m->inv_repair_cost(c.slot), c.cost) << c.slot;
}

// The slot gives an item id alone; whether it is a weapon comes from the item's template. The
// answer can therefore change without a change to the slots.
TEST(CharStatsSlots, OffhandWeaponNeedsAWeaponTemplate) {
    testing::SheetHost h;
    EquipmentSlots slots{};
    slots[char_stats::slot::off_hand] = SlotBuilder(2209);
    h.host.set_inventory_slots(slots);
    EXPECT_EQ(h.answer("OffhandHasWeapon()"), "nil");  // the dagger's template is not known yet
    item_stats::ItemTemplateView dagger;
    // Class 2 counts as a weapon and the shield's class 4 does not, although both items sit in the
    // off hand.
    dagger.klass = 2;
    h.host.set_item_template(2209, dagger);
    EXPECT_EQ(h.answer("OffhandHasWeapon()"), "1");
    item_stats::ItemTemplateView shield;
    shield.klass = 4;
    h.host.set_item_template(2129, shield);
    slots[char_stats::slot::off_hand] = SlotBuilder(2129);
    h.host.set_inventory_slots(slots);
    EXPECT_EQ(h.answer("OffhandHasWeapon()"), "nil");
    // Item id 0 empties the off hand, and a known weapon moves to the main hand. The answer must
    // be nil, so the main hand is not consulted.
    slots[char_stats::slot::off_hand] = SlotBuilder(0);
    slots[char_stats::slot::main_hand] = SlotBuilder(2209);
    h.host.set_inventory_slots(slots);
    EXPECT_EQ(h.answer("OffhandHasWeapon()"), "nil");
}

// The same script call feeds one of two queues. With the repair cursor armed, a click on a worn
// item becomes a repair request; otherwise it becomes a use.
TEST(CharStatsSlots, RepairCursorQueuesWornSlotsAndUsesGoToTheCallQueue) {
    testing::SheetHost h;
    EquipmentSlots slots{};
    slots[5] = SlotBuilder(10);
    slots[16] = SlotBuilder(11);
    slots[20] = SlotBuilder(12);
    h.host.set_inventory_slots(slots);
    ASSERT_TRUE(h.host.run("UseInventoryItem(16)").has_value());  // not armed: a use
    EXPECT_TRUE(h.host.take_inventory_repairs().empty());
    h.host.set_repair_cursor(true);
    // Slot 20 holds a bag and slot 6 is empty, so neither is queued for repair. Picking up slot 16
    // counts as a repair click just as using it would, and it is still accepted after slot 5, so
    // one repair does not disarm the cursor.
    ASSERT_TRUE(h.host.run("UseInventoryItem(5); UseInventoryItem(20); UseInventoryItem(6); PickupInventoryItem(16)")
                    .has_value());
    EXPECT_EQ(h.host.take_inventory_repairs(), (std::vector<uint32_t>{5, 16}));
    EXPECT_TRUE(h.host.take_inventory_repairs().empty());  // taken once
    // The one entry is the use made before the cursor was armed. The later calls went to the
    // repair queue or were dropped, and none of them also counted as a use.
    EXPECT_EQ(h.host.take_inventory_uses(), (std::vector<uint32_t>{16}));
}

}  // namespace
}  // namespace quarnel_ui::script

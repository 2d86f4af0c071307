// The interface's repair prices: which items are priced under which keys, the repair-all cost at a
// vendor that repairs, the gate that keeps the work off frames in which nothing it reads changed, and
// the right-click on the world that leaves repair mode.
#include "quarnel_app/interface/ui_merchant/repair_feed.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/tests/interface/ui_merchant/repair_world.hpp"
#include "quarnel_app/game/ui_merchant/repair_mode.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_merchant {
namespace repair_feed_test {
namespace {

using namespace repair_world;
using ui_unit::unit_app::with;
using Bagged = std::map<std::pair<int64_t, uint32_t>, uint32_t>;
using Equipped = std::map<uint32_t, uint32_t>;

// Runs the price feed in a small world and reads the outcome from the interface's model. Carried
// builds items and the player fields that place them, CostFeed runs the system once a frame, and
// the tests compare the model's price table and repair-all cost. Whether a frame pushed anything
// is told by a mark written over the model beforehand. The last test uses the plain RepairWorld
// with the right-press system instead.
constexpr uint64_t kBag = 0x4000000000000010ull, kBankBag = 0x4000000000000011ull;
constexpr uint64_t kItems = 0x4000000000000100ull;  // the carried items, one GUID each from here

struct CostFeed : RepairWorld {
    explicit CostFeed(bool with_tables = true) : RepairWorld(with_tables) {
        app.add_systems(engine::Update,
                        engine::system<&feed_repair_costs>("quarnel_app::ui_merchant::feed_repair_costs"));
    }
    quarnel_ui::script::model::ModelMut model() { return vm().model_mut(); }
    // Marks what the interface holds, so that a frame that pushes nothing leaves the mark.
    void mark() {
        auto m = model();
        // No price in these tests comes to 7, so any push replaces it. The number is needed beside
        // the empty table: while no template is known the true prices are empty as well, and the
        // table alone could not show a push.
        m->repair_all_cost = 7;
        *m->repair_costs = {};
    }
    [[nodiscard]] bool marked() {
        auto m = model();
        return m->repair_all_cost == 7 && m->repair_costs == RepairCosts{};
    }
};

// A sword lost 10 points (100 to repair) wherever it is put, a vest lost 5 (200).
struct Carried {
    // Places are only collected here, while the items enter the world at once. The finished pairs
    // have to be handed to me() after the last item is placed.
    Pairs player = repair_world::player(0);
    uint64_t next = kItems;

    // The default of 40 out of 50 is a loss of 10 points at 10 each. Passing 50 makes a whole
    // sword, and none leaves the durability field unsent.
    uint64_t sword(CostFeed& t, std::optional<uint32_t> durability = 40) {
        const uint64_t guid = next++;
        t.put(item(guid, kSwordEntry, durability, 50));
        return guid;
    }
    uint64_t vest(CostFeed& t) {
        const uint64_t guid = next++;
        t.put(item(guid, kVestEntry, 55, 60));
        return guid;
    }
    // A bag object of that many slots in the player's field; `contents` by slot index.
    void bag(CostFeed& t, uint64_t guid, uint16_t field, uint32_t slots,
             const std::vector<std::pair<uint8_t, uint64_t>>& contents) {
        Pairs bag{{0, uint32_t(guid)}, {1, uint32_t(guid >> 32)}, {2, 0x07}, {kEntry, 9000}, {kSlotCount, slots}};
        // A GUID fills two 32-bit fields, low half first, so slot index i starts at kBagSlots + 2
        // * i. Index 35 begins at field 50 + 70 = 120.
        for (const auto& [slot, item] : contents) put_guid(bag, uint16_t(kBagSlots + 2 * slot), item);
        t.put(bag, true);
        // The bag object alone belongs to nobody; this entry in the player's fields ties it to a
        // bag position.
        put_guid(player, field, guid);
    }
};

// Worn, in the backpack, in the bank, in bag 3 (which reports 40 slots) and in bank bag 5; a whole
// sword in the backpack costs nothing.
void carry_everywhere(CostFeed& t) {
    Carried c;
    // Field indexes count from 0 and interface slots from 1: index 15 is worn slot 16, and
    // backpack index 1 below is slot 2.
    put_guid(c.player, uint16_t(kInventory + 2 * 15), c.sword(t));
    put_guid(c.player, uint16_t(kPack + 2 * 1), c.vest(t));
    put_guid(c.player, uint16_t(kPack + 2 * 3), c.sword(t, 50));
    put_guid(c.player, kBank, c.sword(t));
    const uint64_t first = c.sword(t), last = c.vest(t), past = c.sword(t);
    // Inventory index 21 is the position of bag 3. The bag claims 40 slots, but index 35 is the
    // last one priced, as slot 36. The sword at index 36 is damaged too and must not appear.
    c.bag(t, kBag, uint16_t(kInventory + 2 * 21), 40, {{0, first}, {35, last}, {36, past}});
    c.bag(t, kBankBag, kBankBags, 6, {{2, c.sword(t)}});
    t.me(c.player);
    t.learn(kSwordEntry, sword());
    t.learn(kVestEntry, vest());
}

// Bagged keys are container and slot: 0 is the backpack, -1 the bank, 3 a carried bag and 5 the
// first bank bag. An item that costs nothing has no entry, so the whole sword at (0, 4) is missing
// here.
const RepairCosts kEverywhere{Equipped{{16, 100}},
                              Bagged{{{0, 2}, 200}, {{-1, 1}, 100}, {{3, 1}, 100}, {{3, 36}, 200}, {{5, 3}, 100}}};

TEST(RepairCostFeed, PricesEveryDamagedItemUnderItsInterfacePlace) {
    struct Case {
        const char* what;
        std::optional<uint32_t> npc_flags;  // the open vendor in view with these flags; none: no vendor
        uint32_t repair_all;
    };
    const std::vector<Case> cases = {
        {"no vendor", std::nullopt, 0},
        {"a vendor that does not repair", 0, 0},
        // Worn, backpack and bag 3: not the bank or the bank bag.
        {"a repairer", kRepairerNpc, 100 + 200 + 100 + 200},
    };
    // The price table must be the same in all three cases, as it does not depend on a vendor. The
    // vendor decides the repair-all cost alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CostFeed t;
        carry_everywhere(t);
        if (c.npc_flags) {
            t.spawn(kVendor, vendor(0, *c.npc_flags));
            t.open();
        }
        t.frame();
        EXPECT_EQ(t.model()->repair_costs, kEverywhere);
        EXPECT_EQ(t.model()->repair_all_cost, c.repair_all);
    }

    CostFeed t;
    carry_everywhere(t);
    // The window is open but no vendor object was spawned, so there are no flags to read.
    t.open();
    t.frame();
    EXPECT_EQ(t.model()->repair_all_cost, 0u) << "the vendor's object not in view: it cannot be seen to repair";

    CostFeed honoured;
    carry_everywhere(honoured);
    // Honoured takes a tenth off each item: 100 becomes 90 and 200 becomes 180, which makes 540
    // for everything carried.
    honoured.standing(9000);
    honoured.spawn(kVendor, vendor(0, kRepairerNpc));
    honoured.open();
    honoured.frame();
    EXPECT_EQ(honoured.model()->repair_costs->equipped, (Equipped{{16, 90}})) << "the prices carry the discount";
    EXPECT_EQ(honoured.model()->repair_all_cost, 90u + 180 + 90 + 180);
}

TEST(RepairCostFeed, TheRepairAllCostStopsAtTheLargestPrice) {
    constexpr uint32_t kHuge = 3'000'000'000u;
    // Worn and bag 4 add up to 6,000,000,000, above the 4,294,967,295 a uint32_t can hold. A
    // wrapped sum would come out as 1,705,032,704, a believable but far too low price.
    const RepairCosts costs{Equipped{{1, kHuge}}, Bagged{{{4, 1}, kHuge}, {{5, 1}, kHuge}}};
    EXPECT_EQ(repair_all_cost(costs, true), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(repair_all_cost(costs, false), 0u);
    // Of three items at 5, those in the bank (-1) and in the first bank bag (5) are left out, so
    // the sum is 5 and not 15.
    EXPECT_EQ(repair_all_cost(RepairCosts{Equipped{}, Bagged{{{-1, 1}, 5}, {{5, 1}, 5}, {{0, 1}, 5}}}, true), 5u);
}

TEST(RepairCostFeed, WorksOnlyWhenAnInputChangedAndPushesOnlyADifference) {
    CostFeed t;
    Carried c;
    const uint64_t worn = c.sword(t);
    put_guid(c.player, uint16_t(kInventory + 2 * 15), worn);
    t.me(c.player);
    t.frame();
    EXPECT_EQ(t.model()->repair_costs, RepairCosts{}) << "the sword's template is not known yet";

    // The steps from here build on each other: each mark is compared with what the feed pushed
    // last, so their order matters.
    t.mark();
    t.frame();
    EXPECT_TRUE(t.marked()) << "nothing changed: nothing pushed";

    t.learn(kSwordEntry, sword());
    t.frame();
    EXPECT_EQ(t.model()->repair_costs->equipped, (Equipped{{16, 100}})) << "the template's arrival opens the gate";

    t.mark();
    // The money changes the player object, so the feed has reason to work, yet it arrives at the
    // same prices. It must compare them with what it last pushed, because the model now holds the
    // mark and would differ.
    t.set(kMe, with(c.player, kMoney, 500));
    t.frame();
    EXPECT_TRUE(t.marked()) << "the player changed, the prices did not: nothing pushed";

    // The fields are replaced on the stored object itself, with the player untouched. At 30 of 50
    // the sword lost 20 points, so its price doubles from 100 to 200.
    t.w.get_mut<qnet::ObjectStore>(*t.w.res<qnet::GuidIndex>()->find(worn))->fields =
        qnet::ObjectFields::from_pairs(item(worn, kSwordEntry, 30, 50));
    t.frame();
    EXPECT_EQ(t.model()->repair_costs->equipped, (Equipped{{16, 200}})) << "the item lost more";

    t.mark();
    t.spawn(kVendor, vendor(0, kRepairerNpc));
    t.open();
    t.frame();
    EXPECT_EQ(t.model()->repair_all_cost, 200u) << "a repairer opened";

    // The prices are the same as in the frame before. If the feed went by its last push alone, the
    // fresh interface would stay without them.
    t.install();
    t.frame();
    EXPECT_EQ(t.model()->repair_all_cost, 200u) << "a new interface is told everything";
    EXPECT_EQ(t.model()->repair_costs->equipped, (Equipped{{16, 200}}));
}

TEST(RepairCostFeed, TablesReadAfterTheFirstRunOpenTheGate) {
    CostFeed t(false);
    carry_everywhere(t);
    t.frame();
    EXPECT_EQ(t.model()->repair_costs, RepairCosts{}) << "without the tables nothing costs anything";
    t.mark();
    t.frame();
    EXPECT_TRUE(t.marked());
    // The items, templates and player stay as they were, so the arrival of the tables is the one
    // change that can trigger the work.
    t.w.insert_resource(repair_tables());
    t.frame();
    EXPECT_EQ(t.model()->repair_costs, kEverywhere);
}

TEST(RepairMode, ARightPressOnTheWorldEndsItUnlessTheCursorHoldsSomething) {
    using quarnel_world::wmo_portal::pick::WorldRightPress;
    struct Case {
        int presses;
        bool held;
        bool still_on;
    };
    // Two presses in one frame act like one, and a press with something on the cursor leaves the
    // mode on.
    const std::vector<Case> cases = {{0, false, true}, {1, false, false}, {2, false, false}, {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.presses << " presses, held " << c.held);
        RepairWorld t;
        t.app.add_message<WorldRightPress>();
        t.w.insert_resource(ui_script::CursorPayloadHeld{c.held});
        t.app.add_systems(engine::Update, engine::system<&end_repair_mode_on_right_press>(
                                              "quarnel_app::ui_merchant::end_repair_mode_on_right_press"));
        t.vm().model_mut()->cursor_world->repair_cursor = true;
        for (int i = 0; i < c.presses; ++i) t.w.res_mut<engine::Messages<WorldRightPress>>()->write({});
        t.frame();
        EXPECT_EQ(t.vm().repair_mode(), c.still_on);

        // Emptying the cursor matters for the held case: a press kept back from the first frame
        // would now end the mode. The other cases must simply keep their result.
        t.w.res_mut<ui_script::CursorPayloadHeld>()->held = false;
        t.frame();
        EXPECT_EQ(t.vm().repair_mode(), c.still_on) << "a press is acted on in the frame it arrives, or never";
    }
}

}  // namespace
}  // namespace repair_feed_test
}  // namespace quarnel_app::ui_merchant

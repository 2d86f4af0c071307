// Repair prices at the open vendor: the discount by standing and honour rank, one item's price from
// its lost durability and template, and the purse that refuses a repair the player cannot pay for.
#include "quarnel_app/interface/ui_merchant/repair_purse.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/tests/interface/ui_merchant/repair_world.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_merchant {
namespace repair_purse_test {
namespace {

using namespace repair_world;
using ui_unit::unit_app::only;

// Checks repair pricing from the inside out: first the discount, then one item's price, then the
// purse that adds the prices up and compares them with the player's money. The first two are
// called with views and fields taken from a RepairWorld by the helpers here, the purse with the
// world itself. A missing template prices an item at 0 and sends a query, so the tests read the
// command channel as well as the result.
qnet::Objects objects_of(RepairWorld& t) {
    return qnet::Objects(*t.w.res<qnet::GuidIndex>(), t.w.query<const qnet::ObjectStore&>(),
                         t.w.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
}

// The object must already have been spawned or put, since the lookup is dereferenced unchecked.
// The result refers into the stored object and is not a copy.
const ObjectFields& fields_of(RepairWorld& t, uint64_t guid) {
    return t.w.get<qnet::ObjectStore>(*t.w.res<qnet::GuidIndex>()->find(guid))->fields;
}

TEST(RepairPrices, TheDiscountComesFromTheStandingAndFromHonourAtAnHonourVendor) {
    // These are the floats 0.1f and 0.05f widened to double. The discounts are compared exactly,
    // so a plain 0.1 would not match.
    constexpr double kTenth = 0.10000000149011612, kTwentieth = 0.05000000074505806;
    struct Case {
        const char* what;
        int32_t standing;
        uint32_t unit_flags;
        uint8_t rank;
        double discount;
        uint32_t price;  // of 10 lost points on the sword, 100 in full
    };
    // Two parts add up. Standing gives a flat tenth from honoured on, with no more at exalted.
    // Rank gives a twentieth from 6 and another from 8, at a vendor with kPvpFlag, whatever the
    // standing. Rank 8 at such a vendor who honours the player gets 0.1 + 0.05 + 0.05, so 100
    // becomes 80. As the float tenth is slightly above 0.1, the exact product lies just under 90,
    // and 90 is still expected.
    const std::vector<Case> cases = {
        {"friendly", 3000, 0, 0, 0.0, 100},
        {"honoured", 9000, 0, 0, kTenth, 90},
        {"exalted", 42000, 0, 0, kTenth, 90},
        {"rank 5 at an honour vendor", 0, kPvpFlag, 5, 0.0, 100},
        {"rank 6 at an honour vendor, neutral", 0, kPvpFlag, 6, kTwentieth, 95},
        {"rank 7 at an honour vendor", 0, kPvpFlag, 7, kTwentieth, 95},
        {"rank 8 at an honour vendor", 0, kPvpFlag, 8, kTwentieth + kTwentieth, 90},
        {"rank 8 at an honour vendor that honours the player", 9000, kPvpFlag, 8, kTenth + kTwentieth + kTwentieth, 80},
        {"rank 8 at a vendor outside the honour system", 0, 0, 8, 0.0, 100},
        {"a hated vendor with honour", -42000, kPvpFlag, 6, kTwentieth, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepairWorld t;
        // The rank travels in the top byte of its field, so rank 8 is sent as 0x08000000. Rank 0
        // leaves the field out.
        t.me(player(0, c.rank));
        t.standing(c.standing);
        t.spawn(kVendor, vendor(c.unit_flags, kRepairerNpc));
        t.put(item(kSword, kSwordEntry, 40, 50));
        t.learn(kSwordEntry, sword());

        const double discount = repair_discount(&fields_of(t, kVendor), fields_of(t, kMe),
                                                t.w.res<target::relations::Factions>(), *t.w.res<qnet::Reputations>());
        EXPECT_EQ(discount, c.discount);
        // WorldRepairs gets the vendor's GUID instead of its fields and has to arrive at the same
        // discount as the direct call above.
        const WorldRepairs repairs(t.w, kVendor, fields_of(t, kMe));
        EXPECT_EQ(repairs.discount(), c.discount) << "the open vendor is found among the world's units";
        EXPECT_EQ(repairs.pricing().cost(kSword, discount), c.price);
    }

    RepairWorld t;
    // Standing and rank are both high enough for a discount, so the zeros below come from the
    // absent vendor.
    t.me(player(0, 8));
    t.standing(42000);
    EXPECT_EQ(repair_discount(nullptr, fields_of(t, kMe), t.w.res<target::relations::Factions>(),
                              *t.w.res<qnet::Reputations>()),
              0.0)
        << "no vendor object: no discount";
    EXPECT_EQ(WorldRepairs(t.w, kVendor, fields_of(t, kMe)).discount(), 0.0) << "the vendor is not in view";
}

TEST(RepairPrices, AnItemCostsWhatItLostOnceItsTemplateIsKnown) {
    struct Case {
        const char* what;
        Pairs fields;
        uint32_t price;
    };
    // The price is lost points times the rate per point: the sword 10 × 10, the vest 5 × 40, and
    // the worn-out sword 50 × 10. A durability of 60 out of 50 has to give 0; an unsigned 50 - 60
    // would wrap to a huge loss.
    const std::vector<Case> cases = {
        {"a sword at 40 of 50", item(kSword, kSwordEntry, 40, 50), 100},
        {"a vest at 55 of 60", item(kVest, kVestEntry, 55, 60), 200},
        {"a durability never sent counts as worn out", item(kSword, kSwordEntry, std::nullopt, 50), 500},
        {"whole", item(kSword, kSwordEntry, 50, 50), 0},
        {"above its maximum", item(kSword, kSwordEntry, 60, 50), 0},
        {"no durability to lose", item(kSword, kSwordEntry, 0, 0), 0},
        {"no maximum sent", {{0, uint32_t(kSword)}, {1, uint32_t(kSword >> 32)}, {kEntry, kSwordEntry}}, 0},
        {"entry 0", item(kSword, 0, 10, 50), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepairWorld t;
        t.learn(kSwordEntry, sword());
        t.learn(kVestEntry, vest());
        t.put(c.fields);
        // Reads the GUID back from the first two pairs, so a case must list fields 0 and 1 first,
        // low half before high half.
        const uint64_t guid = uint64_t(c.fields[0].second) | uint64_t(c.fields[1].second) << 32;
        EXPECT_EQ(item_repair_cost(guid, objects_of(t), *t.w.res<items::Items>(), t.w.res<RepairTables>()->tables,
                                   t.w.res_mut<qnet::NetCommands>(), 0.0),
                  c.price);
        // Entry 0 has no template either, but it must not cause a query.
        EXPECT_TRUE(t.sent().empty());
    }

    RepairWorld t;
    // The object view is built anew in each call, so an object put into the world between two
    // calls is seen by the next.
    const auto price = [&] {
        return item_repair_cost(kSword, objects_of(t), *t.w.res<items::Items>(), t.w.res<RepairTables>()->tables,
                                t.w.res_mut<qnet::NetCommands>(), 0.0);
    };
    EXPECT_EQ(price(), 0u) << "an object that is not in view costs nothing";
    t.put(item(kSword, kSwordEntry, 40, 50));
    EXPECT_EQ(price(), 0u) << "no template yet";
    // sent() empties the channel as it reads. The check after the next price() therefore covers
    // that call alone, and an empty list means the query was not repeated.
    EXPECT_EQ(t.sent(), std::vector<std::string>{fmt::format("ItemQuery {{ entry: {}, guid: {} }}", kSwordEntry, kSword)})
        << "the template is asked for, naming the item";
    EXPECT_EQ(price(), 0u);
    EXPECT_TRUE(t.sent().empty()) << "asked once";
    t.learn(kSwordEntry, sword());
    EXPECT_EQ(price(), 100u);
}

TEST(RepairPurse, ARepairThePurseCannotPayIsRefusedWithTheMoneyLine) {
    struct Case {
        const char* what;
        bool tables;
        uint32_t money;
        std::optional<uint32_t> durability;
        bool refused;
    };
    // The price is 100 with no discount in play. Money equal to the price is enough; 99 is not. A
    // repair that costs 0 passes even with 0 in the purse.
    const std::vector<Case> cases = {
        {"exactly the price", true, 100, 40, false},
        {"a copper short", true, 99, 40, true},
        {"an empty purse", true, 0, 40, true},
        {"whole: free", true, 0, 50, false},
        {"without the tables every repair is free", false, 0, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quarnel_fixtures::DebugLines debug;
        RepairWorld t(c.tables);
        t.me(player(c.money));
        t.spawn(kVendor, vendor(0, kRepairerNpc));
        t.put(item(kSword, kSwordEntry, c.durability, 50));
        t.learn(kSwordEntry, sword());
        const std::array<uint64_t, 1> items{kSword};
        EXPECT_EQ(purse_refuses(t.w, &t.vm(), kVendor, fields_of(t, kMe), items), c.refused);
        EXPECT_EQ(only(t.events(), {"UI_ERROR_MESSAGE"}),
                  c.refused ? std::vector<std::string>{"UI_ERROR_MESSAGE You don't have enough money."}
                            : std::vector<std::string>{});
        // The log line names the price and the purse. It must appear once for a refusal and not at
        // all when the repair is allowed.
        EXPECT_EQ(quarnel_fixtures::log_lines_with(
                      fmt::format("ui_merchant: repair of 100 copper refused with {} in the purse", c.money)),
                  c.refused ? 1u : 0u);
    }

    RepairWorld t;
    // The purse of 10 could not pay the real price of 100. The repair passes because an unknown
    // template counts as 0.
    t.me(player(10));
    t.spawn(kVendor, vendor(0, kRepairerNpc));
    t.put(item(kSword, kSwordEntry, 40, 50));
    const std::array<uint64_t, 1> items{kSword};
    EXPECT_FALSE(purse_refuses(t.w, &t.vm(), kVendor, fields_of(t, kMe), items))
        << "a template not cached yet costs nothing this frame";
    EXPECT_EQ(t.sent().size(), 1u) << "and is asked for";
}

// The money line is an error line: it fires its event and queues its sound, and leaves the chat log,
// which gets no line, unmarked.
TEST(RepairPurse, TheRefusalLineMarksTheSoundQueueAndNotTheChatLog) {
    RepairWorld t;
    t.me(player(0));
    t.spawn(kVendor, vendor(0, kRepairerNpc));
    t.put(item(kSword, kSwordEntry, 40, 50));
    t.learn(kSwordEntry, sword());
    // Both ticks are read before the world's change tick is moved on. Without that step a write by
    // purse_refuses could carry the tick already recorded here and look like no write at all.
    const auto chat0 = t.w.res_changed_tick<ui_chat::feed::ChatLog>();
    const auto sound0 = t.w.res_changed_tick<sound::message::MessageSounds>();
    (void)t.w.increment_change_tick();
    const std::array<uint64_t, 1> items{kSword};
    EXPECT_TRUE(purse_refuses(t.w, &t.vm(), kVendor, fields_of(t, kMe), items));
    EXPECT_EQ(only(t.events(), {"UI_ERROR_MESSAGE"}), std::vector<std::string>{"UI_ERROR_MESSAGE You don't have enough money."});
    EXPECT_NE(t.w.res_changed_tick<sound::message::MessageSounds>(), sound0);
    EXPECT_EQ(t.w.res_changed_tick<ui_chat::feed::ChatLog>(), chat0) << "no chat line was appended";
}

}  // namespace
}  // namespace repair_purse_test
}  // namespace quarnel_app::ui_merchant

/*
 * Checks the item cache, the item timers and two helpers that read raw object fields, without a
 * server or a real clock. Template lookups send queries into a channel that the test drains, and
 * answers are put in by hand. Timer calls take the current time as an argument, so the expected
 * values are exact. The helpers get object fields built from index and value pairs, and rely on
 * cached templates or an enchantment catalog to interpret them.
 */
#include "quarnel_app/session/items/items.hpp"

#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/changes.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::items {
namespace {

using namespace std::chrono_literals;
using net::ClientCommand;
using net::ClientCommandKind;
// Fixed base for the timer tests; other moments are offsets from it, so nothing sleeps or depends
// on the real time.
const TimerClock::time_point kT0 = TimerClock::time_point(1000s);

// Stands in for the network side. The channel must be declared before commands, because members
// are initialized in declaration order and commands is built from the channel's sender.
struct Sent {
    std::pair<engine::Sender<ClientCommand>, engine::Receiver<ClientCommand>> channel = engine::unbounded<ClientCommand>();
    net::NetCommands commands{channel.first};
    // Drains without blocking and leaves the queue empty, so each check sees just the commands
    // sent since the previous take.
    std::vector<ClientCommandKind> take() {
        std::vector<ClientCommandKind> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->kind());
        return out;
    }
};

// The display id is derived from the class so that a result can be traced to its template: class 2
// gives 902. Fields not set here keep their defaults.
ItemInfo weapon(uint32_t class_id) {
    ItemInfo t;
    t.class_ = class_id;
    t.display_info_id = 900 + class_id;
    t.sheath = 1;
    t.material = 4;
    return t;
}

// A lookup that finds no answer sends a query and marks the entry as pending; while the mark
// stands, later lookups return nothing and stay quiet, whether they come through template_of or
// held.
TEST(ItemTemplates, OneQueryPerEntryUntilThePendingAsksAreReleased) {
    Items items;
    Sent sent;
    EXPECT_EQ(items.template_of(25, 0x4000000000000001ull, &sent.commands), nullptr);
    EXPECT_EQ(items.template_of(25, 0, &sent.commands), nullptr);
    EXPECT_FALSE(items.held(25, &sent.commands));
    EXPECT_EQ(sent.take(), std::vector{ClientCommandKind::ItemQuery}) << "two lookups in one frame, one ask";

    // Only the marks go, so the next lookup of an unanswered entry sends its query again.
    items.clear_pending();
    EXPECT_EQ(items.template_of(25, 0, &sent.commands), nullptr);
    EXPECT_EQ(sent.take(), std::vector{ClientCommandKind::ItemQuery}) << "asked again after the world login";

    items.insert_template(25, weapon(2));
    // An empty template records that the server doesn't know the entry. It ends the asking like a
    // real answer, but the entry is left out of both the cached ids and the arrived list.
    items.insert_template(26, std::nullopt);
    ASSERT_NE(items.template_of(25, 0, &sent.commands), nullptr);
    // The values 902, 1, 2 and 4 are weapon(2)'s display id, sheath, class and material; the zeros
    // are fields it leaves unset.
    EXPECT_EQ(items.held(25, &sent.commands), (HeldTemplate{902, 0, 1, 2, 0, 4}));
    EXPECT_EQ(items.template_of(26, 0, &sent.commands), nullptr);
    EXPECT_TRUE(sent.take().empty()) << "an unknown item is an answer too";
    EXPECT_TRUE(items.template_answered_unknown(26));
    EXPECT_FALSE(items.template_answered_unknown(25));
    EXPECT_FALSE(items.template_answered_unknown(27)) << "not answered yet";
    EXPECT_EQ(items.cached_template_ids(), std::vector<uint32_t>{25});
    EXPECT_EQ(items.arrived, std::vector<uint32_t>{25});

    // The session's end drops queued enchantment times and pending asks, never answers.
    items.queue_enchant_time(7, 1, 60, kT0);
    // Entry 30 is asked for once on each side of clear_session, so the two queries taken at the
    // end show that its pending mark was dropped.
    EXPECT_EQ(items.template_of(30, 0, &sent.commands), nullptr);
    items.clear_session();
    EXPECT_TRUE(items.enchant_queue.empty());
    EXPECT_NE(items.template_cached(25), nullptr);
    EXPECT_EQ(items.template_of(30, 0, &sent.commands), nullptr);
    EXPECT_EQ(sent.take(), (std::vector{ClientCommandKind::ItemQuery, ClientCommandKind::ItemQuery}));
}

// The same timer is read three ways: exact milliseconds left, milliseconds cut to a whole second
// for display, and a step count. The display value changes once a second, not on each frame.
TEST(ItemCountdowns, DisplayRoundsDownToWholeSecondsAndStepsCountTimersWithTimeLeft) {
    Countdowns c;
    c.set_enchant(2, 60, kT0);
    c.set_lifetime(10, kT0);
    const auto at = kT0 + 100ms;  // 59.9 s left in slot 2, 9.9 s of lifetime
    EXPECT_EQ(c.enchant_deadline_ms(2, at), 59900u);
    EXPECT_EQ(c.enchant_remaining_display_ms(2, at), 59000u);
    EXPECT_EQ(c.lifetime_remaining_display_ms(at), 9000u);
    // A running timer adds its whole seconds left plus one: 59.9 s gives 60 and 9.9 s gives 10,
    // together 70. The extra one keeps a timer in its last second apart from an ended one, which
    // adds 0.
    EXPECT_EQ(c.steps(at), (59u + 1) + (9u + 1));
    EXPECT_EQ(c.enchant_deadline_ms(3, at), std::nullopt) << "an empty slot";
    EXPECT_EQ(c.enchant_deadline_ms(7, at), std::nullopt) << "no such slot";

    const auto ended = kT0 + 60s;  // exactly zero left in slot 2
    // A timer that has run out still has a deadline reading of 0, but no display value. The
    // lifetime ended 50 s earlier and is clamped in the same way.
    EXPECT_EQ(c.enchant_deadline_ms(2, ended), 0u);
    EXPECT_EQ(c.enchant_remaining_display_ms(2, ended), std::nullopt);
    EXPECT_EQ(c.lifetime_remaining_display_ms(ended), std::nullopt);
    EXPECT_EQ(c.steps(ended), 0u);

    EXPECT_FALSE(c.set_enchant(7, 600, kT0));
    // Zero seconds is a valid request that empties the slot, whereas a slot outside the range is
    // refused with false.
    EXPECT_TRUE(c.set_enchant(2, 0, kT0));
    EXPECT_FALSE(c.enchants[2]);

    engine::World w;
    // Slot 2 of c was cleared above, so only its 10 s lifetime is left and it adds 10 steps. The
    // other item has 4.9 s left and adds 5, which makes 15 over the world.
    w.spawn(ItemObject{}, c);
    Countdowns other;
    other.set_enchant(0, 5, kT0);
    w.spawn(ItemObject{}, other);
    EXPECT_EQ(ItemChanges::countdown_steps(w, kT0 + 100ms), (9u + 1) + (4u + 1));
}

// A hand counts only if the player is disarmed, the slot holds an item and that item's cached
// template is a weapon. In this table class 2 is a weapon and class 4, the shield, is not.
TEST(ItemHelpers, DisarmTakesTheMainHandWeaponFirst) {
    constexpr uint64_t kMain = 0x4000000000000010ull, kOff = 0x4000000000000011ull;
    constexpr uint32_t kSword = 100, kShield = 101;
    Items items;
    items.insert_template(kSword, weapon(2));
    items.insert_template(kShield, weapon(4));
    engine::World w;
    net::GuidIndex index;
    // Field 3 carries the item's entry. The index is what links a guid in the player's fields to
    // the spawned entity.
    auto item = [&](uint64_t guid, uint32_t entry) {
        index.map[guid] = w.spawn(net::ObjectStore{ObjectFields::from_pairs({{3, entry}})});
    };
    // Field 46 holds the flags with the disarm bit. A guid takes two 32-bit fields, low half
    // first, so the off hand starts two fields after the main hand; an absent item leaves its pair
    // out.
    auto player = [](std::optional<uint64_t> main, std::optional<uint64_t> off, bool disarmed) {
        std::vector<std::pair<uint16_t, uint32_t>> pairs{{46, disarmed ? 0x00200000u : 0u}};
        if (main) pairs.insert(pairs.end(), {{486 + 30, uint32_t(*main)}, {487 + 30, uint32_t(*main >> 32)}});
        if (off) pairs.insert(pairs.end(), {{486 + 32, uint32_t(*off)}, {487 + 32, uint32_t(*off >> 32)}});
        return ObjectFields::from_pairs(pairs);
    };
    struct Case {
        const char* name;
        uint32_t main_entry, off_entry;
        bool main, off, disarmed;
        std::optional<uint8_t> want;
    } cases[] = {
        {"a sword and a shield: the main hand", kSword, kShield, true, true, true, kMainHandSlot},
        {"a shield and an off-hand sword: the off hand", kShield, kSword, true, true, true, kOffHandSlot},
        {"only an off-hand sword", 0, kSword, false, true, true, kOffHandSlot},
        {"no weapon at all", kShield, 0, true, false, true, std::nullopt},
        {"not disarmed", kSword, kSword, true, true, false, std::nullopt},
        {"an unanswered template does not count", 555, 0, true, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Entities of earlier cases stay in the world, but after the clear both guids lead to the
        // items spawned for this case.
        index.map.clear();
        item(kMain, c.main_entry);
        item(kOff, c.off_entry);
        const ObjectFields me = player(c.main ? std::optional(kMain) : std::nullopt,
                                       c.off ? std::optional(kOff) : std::nullopt, c.disarmed);
        net::Objects objects(index, w.query<const net::ObjectStore&>(),
                             w.query<engine::Entity, engine::With<net::SelfPlayer>>());
        EXPECT_EQ(disarmed_equipment_slot_cached(me, objects, items), c.want) << c.name;
        Sent sent;
        // This variant can also send a query for a missing template, yet it must give the same
        // answer as the cached one: for entry 555 the query doesn't make the item count.
        EXPECT_EQ(disarmed_equipment_slot(me, objects, items, &sent.commands), c.want) << c.name;
    }
}

// An item is bound if its own flag says so, which needs no catalog, or if an enchantment on it has
// the binding bit, which can't be known without one.
TEST(ItemHelpers, BoundBySoulbindingOrByABindingEnchantment) {
    quarnel_fixtures::DbcWriter enchants(24);
    enchants.row(quarnel_fixtures::sparse_row(24, {{0, 40u}, {13, "Binding"}, {23, 1u}}));
    enchants.row(quarnel_fixtures::sparse_row(24, {{0, 41u}, {13, "Plain"}, {23, 0u}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellItemEnchantment.dbc"), enchants.bytes()}});
    auto catalog = quarnel_formats::item_visuals::load_enchant_catalog(chain.chain());
    ASSERT_TRUE(catalog) << catalog.error().to_string();
    auto item = [](uint32_t flags, uint8_t slot, uint32_t enchantment) {
        // Field 21 holds the item's flags. Enchantments start at field 22 with three fields per
        // slot, so slot 4 has its id in field 22 + 12 = 34.
        return ObjectFields::from_pairs({{21, flags}, {uint16_t(22 + 3 * slot), enchantment}});
    };
    struct Case {
        const char* name;
        ObjectFields fields;
        bool with_catalog, want;
    } cases[] = {
        {"soulbound", item(0x1, 0, 0), false, true},
        {"a binding enchantment in slot 4", item(0, 4, 40), true, true},
        {"a plain enchantment", item(0, 4, 41), true, false},
        {"a negative id is no live enchantment", item(0, 4, uint32_t(-40)), true, false},
        {"an unknown enchantment", item(0, 4, 99), true, false},
        {"no catalog", item(0, 4, 40), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(already_bound(c.fields, c.with_catalog ? &*catalog : nullptr), c.want) << c.name;
    // An enchantment is live only if the catalog knows its id. Id 41 counts although it doesn't
    // bind, and without a catalog even a filled slot gives nothing.
    EXPECT_EQ(live_enchant(item(0, 4, 41), 4, &*catalog), 41u);
    EXPECT_EQ(live_enchant(item(0, 4, 41), 4, nullptr), std::nullopt);
    EXPECT_TRUE(binds(40, &*catalog));
    EXPECT_FALSE(binds(40, nullptr));
}

}  // namespace
}  // namespace quarnel_app::items

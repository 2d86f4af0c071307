/*
 * Builds packet bodies byte by byte, sends them through the packet reader and the event decoder,
 * and checks what the registered handlers leave in the world. The guid in a cooldown message picks
 * the list it changes: the player's Cooldowns resource, the list inside PetBar, or neither.
 * Handlers sets up the resources and registers the handlers first, since dispatch works on that
 * world. The tests then follow the records and the revision counter, which moves only when a list
 * really changes. Aura durations and spell modifiers take the same route into resources of their
 * own.
 */
#include "quarnel_app/game/spell/net_cooldowns.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_aura/durations.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace game_spell_net_cooldowns_test_file {

namespace {

namespace app = quarnel_app;
namespace cd = quarnel_app::spell::cooldowns;
namespace ev = quarnel_protocol::events;
using quarnel_fixtures::world::Out;
using K = ev::SessionEventKind;
using namespace std::chrono_literals;

constexpr uint64_t kMe = 0x11;
constexpr uint64_t kPet = 0xF140000000000022ull;
// Matches neither the player nor the pet, so messages carrying it must leave both lists as they
// were.
constexpr uint64_t kStranger = 0xF130000000000033ull;
constexpr uint64_t kItem = 0x4000000000000044ull;

constexpr uint16_t kSpellCooldown = 0x134, kCooldownEvent = 0x135, kClearCooldown = 0x1DE, kCooldownCheat = 0x1E1,
                   kItemCooldown = 0x0B0, kAuraDuration = 0x137, kFlatModifier = 0x266, kPctModifier = 0x267;

// The world the handlers run in. SelfGuid and the pet guid in PetBar are the two values a
// message's guid is compared with.
struct Handlers {
    engine::World w;

    Handlers() {
        w.init_resource<app::net::SelfGuid>().guid = kMe;
        w.init_resource<app::net::GuidIndex>();
        w.init_resource<cd::Cooldowns>();
        w.init_resource<app::ui_pet::PetBar>().pet_guid = kPet;
        w.init_resource<app::ui_aura::AuraDurations>();
        w.init_resource<app::spell::mods::SpellModifiers>();
        namespace h = app::net::handlers;
        namespace sn = app::spell::net;
        // Four event kinds share one handler, which therefore has to tell them apart by the event
        // it is given.
        for (K k : {K::SpellCooldowns, K::CooldownEvent, K::ClearCooldown, K::CooldownCheat})
            h::net_handler(w, k, "quarnel_app::spell::net::on_cooldown_packet", &sn::on_cooldown_packet);
        h::net_handler(w, K::ItemCooldown, "quarnel_app::spell::net::on_item_cooldown", &sn::on_item_cooldown);
        h::net_handler(w, K::AuraDuration, "quarnel_app::spell::net::on_aura_duration", &sn::on_aura_duration);
        h::net_handler(w, K::SpellModifier, "quarnel_app::spell::net::on_spell_modifier", &sn::on_spell_modifier);
    }

    // Adds the Spells resource. A test that doesn't call this runs without a catalog, so its
    // durations cannot come from one.
    void catalog(std::initializer_list<quarnel_formats::spells::SpellDisplay> rows) {
        quarnel_formats::spells::Displays d;
        for (const auto& r : rows) d.insert(r.id, r);
        w.insert_resource(app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
    }

    // The packet as the server sends it, through the reader and the event decoder.
    void send(uint16_t opcode, const Out& body) {
        // A body that doesn't parse ends the helper before dispatch. The test itself goes on, and
        // its later checks then fail on the unchanged state.
        auto parsed = quarnel_protocol::messages::parse::parse_server(opcode, body.bytes);
        ASSERT_TRUE(parsed) << std::hex << opcode;
        app::net::handlers::dispatch(w, quarnel_protocol::events::decode::decode(std::move(*parsed)));
    }

    cd::Cooldowns& mine() { return *w.res_mut<cd::Cooldowns>(); }
    cd::Cooldowns& pets() { return w.res_mut<app::ui_pet::PetBar>()->pet_cooldowns; }
};

quarnel_formats::spells::SpellDisplay row(uint32_t id, uint32_t recovery, uint32_t category_recovery,
                                          uint32_t attributes = 0) {
    quarnel_formats::spells::SpellDisplay s;
    s.id = id;
    s.recovery_ms = recovery;
    s.category_recovery_ms = category_recovery;
    // The same category for each row, so a record that took its values from the catalog can be
    // recognised by category 8.
    s.category = 8;
    s.attributes = attributes;
    return s;
}

TEST(SpellCooldownMessages, EachListGetsOnlyItsOwnMessages) {
    Handlers h;
    // One packet with two pairs makes two records and brings the revision to 2. The later clear of
    // spell 5 makes it 3 and the wipe makes it 4.
    h.send(kSpellCooldown, Out().u64(kMe).u32(5).u32(1000).u32(6).u32(2000));
    h.send(kSpellCooldown, Out().u64(kPet).u32(7).u32(3000));
    h.send(kSpellCooldown, Out().u64(kStranger).u32(9).u32(3000));
    ASSERT_EQ(h.mine().records.size(), 2u);
    EXPECT_EQ(h.mine().records[1].own.duration, 2000ms);
    EXPECT_EQ(h.mine().revision, 2u);
    ASSERT_EQ(h.pets().records.size(), 1u);
    EXPECT_EQ(h.pets().records[0].spell, 7u);

    h.send(kCooldownCheat, Out().u64(kStranger));
    // The clear and event messages put the spell before the guid, while the cooldown list starts
    // with the guid.
    h.send(kClearCooldown, Out().u32(5).u64(kStranger));
    EXPECT_EQ(h.mine().records.size(), 2u) << "another unit's messages change nothing";
    h.send(kCooldownCheat, Out().u64(kPet));
    EXPECT_TRUE(h.pets().records.empty());
    EXPECT_EQ(h.mine().records.size(), 2u);

    h.send(kClearCooldown, Out().u32(5).u64(kMe));
    ASSERT_EQ(h.mine().records.size(), 1u);
    EXPECT_EQ(h.mine().records[0].spell, 6u);
    EXPECT_EQ(h.mine().revision, 3u);
    h.send(kCooldownCheat, Out().u64(kMe));
    EXPECT_TRUE(h.mine().records.empty());
    EXPECT_EQ(h.mine().revision, 4u);
    h.send(kCooldownCheat, Out().u64(kMe));
    EXPECT_EQ(h.mine().revision, 4u) << "wiping an empty list counts nothing";
}

TEST(SpellCooldownMessages, ZeroPairsTakeTheCatalogAndEventsReleaseHeldRecords) {
    Handlers h;
    h.catalog({row(5, 8000, 3000), row(6, 10000, 0, cd::kHeldWhileActive)});
    // A duration of 0 in a pair means the catalog decides: spell 5 gets 8000 ms of its own and
    // 3000 ms for its category. Spell 6 carries kHeldWhileActive, so its record is put on hold.
    h.send(kSpellCooldown, Out().u64(kMe).u32(5).u32(0).u32(6).u32(0));
    ASSERT_EQ(h.mine().records.size(), 2u);
    EXPECT_EQ(h.mine().records[0].own.duration, 8000ms);
    EXPECT_EQ(h.mine().records[0].category_timer.duration, 3000ms);
    EXPECT_EQ(h.mine().records[0].category, 8u);
    EXPECT_TRUE(h.mine().records[1].on_hold);

    const uint64_t before = h.mine().revision;
    h.send(kCooldownEvent, Out().u32(5).u64(kMe));
    EXPECT_EQ(h.mine().revision, before) << "no held record of spell 5";
    // Taken just before the event, so that a start at or after it proves the timer was restarted
    // on release and not kept from the first packet.
    const cd::Instant sent_at = cd::Clock::now();
    h.send(kCooldownEvent, Out().u32(6).u64(kMe));
    EXPECT_EQ(h.mine().revision, before + 1);
    const cd::Record& released = h.mine().records[1];
    EXPECT_FALSE(released.on_hold);
    EXPECT_GE(released.own.start, sent_at) << "the cooldown counts from the event";
    EXPECT_EQ(released.own.duration, 10000ms);
    const auto info = h.mine().info(6, 0, nullptr, cd::Clock::now());
    EXPECT_TRUE(info.enabled);
    // Out of 10000 ms, this leaves a second of slack for a slow run.
    EXPECT_GT(info.remaining_ms, 9000u);
}

TEST(SpellCooldownMessages, ItemCooldownNeedsTheItemsEntry) {
    Handlers h;
    h.send(kItemCooldown, Out().u64(kItem).u32(77));
    EXPECT_TRUE(h.mine().records.empty()) << "no object for the item";
    // The guid now leads to an entity, but its store has no fields yet, so there is still no entry
    // to record.
    const engine::Entity item = h.w.spawn(app::net::ObjectStore{});
    h.w.res_mut<app::net::GuidIndex>()->map[kItem] = item;
    h.send(kItemCooldown, Out().u64(kItem).u32(77));
    EXPECT_TRUE(h.mine().records.empty()) << "an item without its entry";
    // Field 3 holds the item's entry. The record is keyed by that entry, 2589, and not by the
    // item's guid.
    h.w.get_mut<app::net::ObjectStore>(item)->fields =
        quarnel_protocol::messages::update_object::fields::ObjectFields::from_pairs({{3, 2589}});
    h.send(kItemCooldown, Out().u64(kItem).u32(77));
    ASSERT_EQ(h.mine().records.size(), 1u);
    EXPECT_EQ(h.mine().records[0].item, 2589u);
    EXPECT_EQ(h.mine().records[0].spell, 77u);
    // The packet carries only a guid and a spell, so the 30 seconds come from the handler.
    EXPECT_EQ(h.mine().records[0].own.duration, 30s);
}

TEST(SpellCooldownMessages, AuraDurationsAndModifiers) {
    Handlers h;
    h.send(kAuraDuration, Out().u8(3).u32(12500));
    const auto& stamps = h.w.res<app::ui_aura::AuraDurations>()->by_slot;
    ASSERT_TRUE(stamps.contains(3));
    // The packet counts in milliseconds and the stamp in seconds: 12500 becomes 12.5.
    EXPECT_DOUBLE_EQ(stamps.at(3).duration, 12.5);
    EXPECT_DOUBLE_EQ(stamps.at(3).expires_at, stamps.at(3).set_at + 12.5);

    // A negative modifier travels as its two's complement in an unsigned field and must come back
    // as -1500. The two bytes are the indexes into the table, and the two opcodes fill separate
    // tables at the same place.
    h.send(kFlatModifier, Out().u8(4).u8(11).u32(uint32_t(-1500)));
    h.send(kPctModifier, Out().u8(4).u8(11).u32(20));
    const auto& m = *h.w.res<app::spell::mods::SpellModifiers>();
    EXPECT_EQ(m.flat[4][11], -1500);
    EXPECT_EQ(m.pct[4][11], 20);
}

}  // namespace
}  // namespace game_spell_net_cooldowns_test_file

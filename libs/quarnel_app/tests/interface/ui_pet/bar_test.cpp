// The pet bar state: the pet spell list, the pet mode and the end of the session as the server's
// packets reach them, and the usability of the pet's actions.
#include "quarnel_app/game/ui_pet/bar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/world_packets.hpp"
#include "quarnel_app/interface/ui_pet/net.hpp"

namespace quarnel_app::ui_pet {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using quarnel_fixtures::world::Out;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;

// Packets are sent by opcode and run through the real parser and decoder, so the tests cover the
// wire layout as well as the handlers.
constexpr uint16_t kPetSpellsOpcode = 0x179, kPetModeOpcode = 0x17A;

// The base world already has a bar that belongs to kPet, which is why some tests send a mode or a
// second list without first sending a list of their own.
struct Handlers : PetWorld {
    Handlers() {
        namespace h = ::quarnel_app::net::handlers;
        // Dispatch reaches the pet code only through these registrations, one for each kind of
        // event; a test that sends a kind not registered here would see no change on the bar.
        h::net_handler(w, K::PetSpells, "quarnel_app::ui_pet::net::on_spells", &net::on_spells);
        h::net_handler(w, K::PetMode, "quarnel_app::ui_pet::net::on_mode", &net::on_mode);
        h::net_handler(w, K::Disconnected, "quarnel_app::ui_pet::net::on_session_end", &net::on_session_end);
    }
    void send(uint16_t opcode, const Out& body) {
        // The same path as a received packet: bytes to message, message to session events, events
        // to the registered handlers.
        auto parsed = quarnel_protocol::messages::parse::parse_server(opcode, body.bytes);
        // A failed parse records a failure and leaves only this function, so the calling test
        // continues with the bar unchanged.
        ASSERT_TRUE(parsed) << std::hex << opcode;
        ::quarnel_app::net::handlers::dispatch(w, ev::decode::decode(std::move(*parsed)));
    }
    // A pet spell list: the bar, the spellbook and cooldowns of (spell, category ms).
    void spells(uint64_t guid, uint32_t duration_ms, uint32_t mode, const std::array<uint32_t, kBarSlots>& slots,
                const std::vector<uint32_t>& book, const std::vector<std::pair<uint16_t, uint32_t>>& cooldowns = {}) {
        // The order of the writes is the packet layout: pet, duration, mode, the fixed slots, then
        // two lists that each start with a count of one byte. That count limits each list to 255
        // entries.
        Out o;
        o.u64(guid).u32(duration_ms).u32(mode);
        for (uint32_t s : slots) o.u32(s);
        o.u8(uint8_t(book.size()));
        for (uint32_t b : book) o.u32(b);
        o.u8(uint8_t(cooldowns.size()));
        // Each cooldown takes twelve bytes: a 16-bit spell, a 16-bit zero, the given time and a
        // 32-bit zero.
        for (const auto& [spell, ms] : cooldowns) o.u16(spell).u16(0).u32(ms).u32(0);
        send(kPetSpellsOpcode, o);
    }
    // The body ends after the zero GUID, so the parser has to accept a list without duration, mode
    // or slots when there is no pet.
    void no_pet() { send(kPetSpellsOpcode, Out().u64(0)); }
    void mode(uint64_t guid, uint32_t word) { send(kPetModeOpcode, Out().u64(guid).u32(word)); }
};

// The packed word: the id in the low 16 bits, the kind in bits 24-29 whatever the autocast and
// carried bits, spells of kinds 1 to 5, and the attack order under any of those bits.
TEST(PetActionWord, IdKindSpellAndAttackOfAWord) {
    struct Case {
        uint32_t word;
        uint16_t id;
        uint8_t kind;
        bool spell, attack;
    };
    // In 0xC5AB1234 the low half gives id 0x1234, and the top byte 0xC5 without its two upper bits
    // gives kind 5, a spell. 0x47000002 likewise reduces to kind 7 with id 2, the attack order.
    // Near misses are covered too: 0x07000102 has the right kind but id 0x102, and 0x3F000002 the
    // right id but kind 0x3F.
    const std::vector<Case> cases = {
        {0x00000000, 0, 0, false, false},       {0x00000011, 0x11, 0, false, false},
        {0x01000011, 0x11, 1, true, false},     {0x81000011, 0x11, 1, true, false},
        {0xC5AB1234, 0x1234, 5, true, false},   {0x0600FFFF, 0xFFFF, 6, false, false},
        {kOrderAttack, 2, 7, false, true},      {0xC7AB0002, 2, 7, false, true},
        {0x07000102, 0x102, 7, false, false},   {0x06000002, 2, 6, false, false},
        {0x3F000002, 2, 0x3F, false, false},    {0x47000002, 2, 7, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(word_id(c.word), c.id) << std::hex << c.word;
        EXPECT_EQ(word_kind(c.word), c.kind) << std::hex << c.word;
        EXPECT_EQ(is_spell_word(c.word), c.spell) << std::hex << c.word;
        EXPECT_EQ(is_attack_order(c.word), c.attack) << std::hex << c.word;
    }
}

TEST(PetBarState, AListReplacesTheWholeRecordReseedsTheCooldownsAndAdvancesTheGeneration) {
    Handlers h;
    h.bar().pet_guid = 0;
    h.bar().generation = 0;
    // A start value other than zero lets the check below tell a revision that was left alone from
    // one that was reset.
    h.bar().pet_cooldowns.revision = 7;
    h.bar().pet_cooldowns.records.push_back({});  // a record of an earlier pet
    // Taken before any packet is sent, as the lower bound for the expiry checked further down.
    const auto before = std::chrono::steady_clock::now();
    // A duration of 0 means the pet has no end, so this list must leave expires_at empty.
    h.spells(kPet, 0, 0x00000102, kBar, {kBiteWord, 0x01000000u | kProwl}, {{uint16_t(kBite), 5000}});
    const PetBar& bar = h.bar();
    EXPECT_EQ(bar.pet_guid, kPet);
    EXPECT_EQ(bar.actions, kBar);
    EXPECT_EQ(bar.spells, (std::vector<uint32_t>{kBiteWord, 0x01000000u | kProwl}));
    EXPECT_EQ(bar.mode, 0x00000102u);
    EXPECT_FALSE(bar.expires_at) << "a permanent pet";
    EXPECT_EQ(bar.generation, 1u);
    ASSERT_EQ(bar.pet_cooldowns.records.size(), 1u) << "only the list's cooldowns remain";
    EXPECT_EQ(bar.pet_cooldowns.records[0].spell, kBite);
    EXPECT_EQ(bar.pet_cooldowns.revision, 7u) << "seeding is not a start";
    EXPECT_NE(bar.pet_cooldowns.info(kBite, 0, nullptr, std::chrono::steady_clock::now()).remaining_ms, 0u);

    // The same list again is still a new generation; a temporary pet gets its end.
    h.spells(kPet, 90000, 0x00000102, kBar, {kBiteWord, 0x01000000u | kProwl});
    EXPECT_EQ(h.bar().generation, 2u);
    ASSERT_TRUE(h.bar().expires_at);
    // The handler reads the clock itself, so the exact end is unknown. It has to lie between 90
    // seconds after the start of the test and 90 seconds after the moment of the check.
    EXPECT_GE(*h.bar().expires_at, before + 90s);
    EXPECT_LE(*h.bar().expires_at, std::chrono::steady_clock::now() + 90s);
    // The second list carried no cooldowns, so the one seeded by the first list must be gone.
    EXPECT_TRUE(h.bar().pet_cooldowns.records.empty());
}

TEST(PetBarState, TheAttackStateLastsForTheSamePetOnly) {
    Handlers h;
    h.bar().attack_active = true;
    // The bar already belongs to kPet, so this is a repeated list for the same pet and not a new
    // one.
    h.spells(kPet, 0, 0, kBar, {});
    EXPECT_TRUE(h.bar().attack_active) << "the same pet";
    h.spells(0xF140000000000099ull, 0, 0, kBar, {});
    EXPECT_FALSE(h.bar().attack_active) << "another pet";
}

TEST(PetBarState, ListsOfNoPetAndTheSessionEndEmptyTheBarButKeepTheCounters) {
    // Both ways of losing the pet go through the same checks and differ only in the log line at
    // the end.
    for (const bool session_end : {false, true}) {
        Handlers h;
        // Every field set here differs from its empty value, so the checks after the teardown
        // cannot pass just because nothing was there.
        h.bar().attack_active = true;
        h.bar().mode = 0x102;
        h.bar().expires_at = std::chrono::steady_clock::now();
        h.bar().pet_cooldowns.records.push_back({});
        h.bar().pet_cooldowns.revision = 4;
        h.bar().pet_cooldowns.expiries = 2;
        quarnel_fixtures::DebugLines lines;
        // The session end arrives as an event without a packet, so it goes straight to dispatch
        // and skips the parser.
        if (session_end) ::quarnel_app::net::handlers::dispatch(h.w, {ev::SessionEvent{K::Disconnected}});
        else h.no_pet();
        const PetBar& bar = h.bar();
        EXPECT_EQ(bar.pet_guid, 0u);
        EXPECT_EQ(bar.actions, (std::array<uint32_t, kBarSlots>{}));
        EXPECT_TRUE(bar.spells.empty());
        EXPECT_EQ(bar.mode, 0u);
        EXPECT_FALSE(bar.expires_at);
        // The generation is expected at 0, unlike the cooldown revision and expiry counts below,
        // which must keep their 4 and 2.
        EXPECT_EQ(bar.generation, 0u);
        EXPECT_FALSE(bar.attack_active);
        EXPECT_TRUE(bar.pet_cooldowns.records.empty());
        EXPECT_EQ(bar.pet_cooldowns.revision, 4u);
        EXPECT_EQ(bar.pet_cooldowns.expiries, 2u);
        // Only a list without a pet logs the teardown; the end of the session empties the bar
        // silently.
        EXPECT_EQ(quarnel_fixtures::log_lines_with("net: pet bar torn down"), session_end ? 0u : 1u);
    }
}

TEST(PetBarState, TheModeMessageWritesOnlyTheBarsOwnPet) {
    Handlers h;
    h.bar().mode = 0x2;
    h.mode(0xF140000000000099ull, 0x100);
    EXPECT_EQ(h.bar().mode, 0x2u) << "another GUID";
    h.mode(kPet, 0x08000101);
    EXPECT_EQ(h.bar().mode, 0x08000101u);
    // With no pet the bar's GUID is 0, and the message below carries 0 as well. Comparing the two
    // alone would match, so the empty bar has to be ruled out separately.
    h.bar().pet_guid = 0;
    h.mode(0, 0x1);
    EXPECT_EQ(h.bar().mode, 0x08000101u) << "no pet";
}

TEST(PetBarState, TheListLogsItsSlotsAndSpellbook) {
    Handlers h;
    quarnel_fixtures::DebugLines lines;
    // Covers each way a slot can be described: an order, a spell missing from the catalog, a known
    // spell, a reaction and empty slots.
    h.spells(kPet, 0, 0x08000001, {kOrderAttack, 0x01000000u | 999, kBiteWord, kOrderPassive, 0, 0, 0, 0, 0, 0},
             {kBiteWord, 999});
    // The mode word 0x08000001 splits into react 1, its low byte, and command 524288, which is the
    // word shifted right by eight bits. The bit 0x08000000 is also what adds DISABLED.
    EXPECT_EQ(quarnel_fixtures::log_lines_with(
                  "net: pet bar for 0xf140000000000022 — react 1 command 524288 DISABLED, 2 known spell(s), 0 cooldown(s)"),
              1u);
    // Slots are numbered from one, and each shows its id or name followed by the kind of its word:
    // the attack order is id 2 of kind 0x07, the passive order id 0 of kind 0x06.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: pet bar slots — 1:cmd 2/0x07 2:spell 999 NOT IN CATALOG/0x01 "
                                               "3:Bite (17253)/0x01 4:react 0/0x06 5:empty/0x00"),
              1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("net: pet spellbook — Bite (17253) · 999 NOT IN CATALOG"), 1u);
}

// Every condition of the usability test, each broken alone.
TEST(PetUsability, EachConditionAloneMakesThePetsActionsUnusable) {
    struct Case {
        const char* what;
        void (*edit)(PetWorld&);
        bool usable;
    };
    // The first case proves that the untouched world is usable, so each false below comes from its
    // own edit. The true cases further down mark the limits: far sight on the pet itself and flag
    // 0x00080000 do not block the actions.
    const Case cases[] = {
        {"every condition holds", [](PetWorld&) {}, true},
        {"the pet has no fields", [](PetWorld& t) { t.w.res_mut<qnet::GuidIndex>()->map.erase(kPet); }, false},
        {"the player's GUID is unknown", [](PetWorld& t) { t.w.res_mut<qnet::SelfGuid>()->guid.reset(); }, false},
        {"the player has no fields", [](PetWorld& t) { t.w.res_mut<qnet::GuidIndex>()->map.erase(kMe); }, false},
        {"someone charms the player", [](PetWorld& t) { PetWorld::set_guid(t.me(), 10, kFoe); }, false},
        {"far sight on the pet", [](PetWorld& t) { PetWorld::set_guid(t.me(), 712, kPet); }, true},
        {"far sight on something else", [](PetWorld& t) { PetWorld::set_guid(t.me(), 712, kFoe); }, false},
        {"another owner", [](PetWorld& t) { t.summoned_by(kOther); }, false},
        {"charmed by the player, summoned by another", [](PetWorld& t) {
             // Both fields are set to different players, and the charmer decides: the pet counts
             // as the player's own although another summoned it.
             t.summoned_by(kOther);
             t.charmed_by(kMe);
         }, true},
        {"flag 0x00400000", [](PetWorld& t) { t.pet_flags(0x00400000); }, false},
        {"flag 0x00040000", [](PetWorld& t) { t.pet_flags(0x00040000); }, false},
        {"flag 0x00800000", [](PetWorld& t) { t.pet_flags(0x00800000); }, false},
        {"only flag 0x00080000", [](PetWorld& t) { t.pet_flags(0x00080000); }, true},
        {"the mode disables the actions", [](PetWorld& t) { t.bar().mode = 0x08000002; }, false},
        {"no pet on the bar", [](PetWorld& t) { t.bar().pet_guid = 0; }, false},
    };
    for (const Case& c : cases) {
        // A new world for each case, since the edits erase index entries and overwrite fields that
        // later cases rely on.
        PetWorld t;
        c.edit(t);
        bool usable = false;
        // PetUnit is built by the world as a system parameter, so the check has to run inside a
        // registered system. The lambda writes its result to a local by reference, which holds
        // because run() is called within the same loop pass.
        Registered check(t.w, [&usable](engine::Res<PetBar> bar, PetUnit unit) {
            usable = unit.actions_usable(*bar);
            // The two questions must agree in every case: usable_pet gives a pet exactly when
            // actions_usable is true.
            EXPECT_EQ(unit.usable_pet(*bar) != nullptr, usable);
        });
        check.run();
        EXPECT_EQ(usable, c.usable) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_pet

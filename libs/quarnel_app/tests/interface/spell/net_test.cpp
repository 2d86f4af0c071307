// The spell messages: world-server bodies from the packet writers, parsed and decoded as the
// session does, delivered through the handler registry to the spell feature's handlers over a
// small world (the player, a target, the player's pet, an item).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/game/entities/chain_beam.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/spell/net.hpp"
#include "quarnel_app/game/world_touch/lid.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace spell_net_test {
namespace {

namespace qnet = quarnel_app::net;
namespace sn = quarnel_app::spell::net;
namespace inflight = quarnel_app::spell::inflight;
namespace cd = quarnel_app::spell::cooldowns;
namespace ca = quarnel_app::creature_anim;
namespace wp = quarnel_fixtures::world;
using quarnel_app::ui_cast::CastBarEdge;
using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::events::SessionEvent;
using quarnel_protocol::events::SessionEventKind;
using CK = qnet::ClientCommandKind;
using EdgeKind = CastBarEdge::Kind;

// The pet fixture stores this guid in two 32-bit fields, low half first, and writes the high half
// as 0. A value above 32 bits would need that second half filled in as well.
constexpr uint64_t kMe = 0x10;
constexpr uint64_t kFoe = 0xF130000000000022ull;
constexpr uint64_t kPet = 0xF140000000000033ull;
constexpr uint64_t kItem = 0x4000000000000044ull;
// Goes into field 3 of the item's object. No template for this entry is put into the item store,
// so a cast from the item has to ask for it.
constexpr uint32_t kItemEntry = 6948;
// Written to field 128 of the player. The wand test expects it on top of the category recovery:
// 500 + 2800 = 3300 ms.
constexpr uint32_t kRangedTime = 2800;

// Spell ids of the fixture catalog.
constexpr uint32_t kBolt = 133;        // 1.5 s cast, 8 s recovery
constexpr uint32_t kShoot = 5019;      // wand: ranged, auto-repeat, category 76 with 500 ms
constexpr uint32_t kShootFlat = 5020;  // the same with 0x20000: no ranged time on the category
constexpr uint32_t kHeld = 2120;       // cooldown held while active
constexpr uint32_t kOpener = 1784;     // chains modalNextSpell kBolt
constexpr uint32_t kBite = 17253;      // a pet spell, 10 s recovery
constexpr uint32_t kBolt2 = 134;       // travels (speed 20)

// Sets the id alone, so a test spell differs from a blank row just by what the catalog adds to it.
SpellDisplay row(uint32_t id) {
    SpellDisplay s;
    s.id = id;
    return s;
}

// Holds the seven spells named above. An id left out, such as 999 in the miss tests, stands for a
// spell the client doesn't know.
quarnel_formats::spells::SpellCatalog catalog() {
    quarnel_formats::spells::Displays d;
    SpellDisplay bolt = row(kBolt);
    bolt.recovery_ms = 8000;
    d.insert(kBolt, bolt);
    SpellDisplay shoot = row(kShoot);
    shoot.attributes = 0x2;
    shoot.attributes_ex2 = 0x20;
    shoot.category = 76;
    shoot.category_recovery_ms = 500;
    d.insert(kShoot, shoot);
    // The same row is changed and inserted again, so the two wands differ in their id and one
    // added flag. A difference in their cooldowns can then come from nothing else.
    shoot.id = kShootFlat;
    shoot.attributes_ex2 = 0x20 | 0x20000;
    d.insert(kShootFlat, shoot);
    SpellDisplay held = row(kHeld);
    // No recovery time is set on this row, so the cooldown record it gets comes from the attribute
    // and not from a duration.
    held.attributes = 0x02000000;
    d.insert(kHeld, held);
    SpellDisplay opener = row(kOpener);
    // The opener names its follow-up here. The chain test expects a cast request for exactly this
    // id once the opener's result arrives.
    opener.raw_f38 = kBolt;
    d.insert(kOpener, opener);
    SpellDisplay bite = row(kBite);
    bite.recovery_ms = 10000;
    d.insert(kBite, bite);
    SpellDisplay travels = row(kBolt2);
    // A row with a speed keeps the miss text from appearing when the go message arrives; the other
    // catalog rows leave speed at its default.
    travels.speed = 20.0f;
    d.insert(kBolt2, travels);
    return quarnel_formats::spells::SpellCatalog::from_displays(std::move(d));
}

qnet::ObjectFields fields(std::vector<std::pair<uint16_t, uint32_t>> pairs) {
    return qnet::ObjectFields::from_pairs(pairs);
}

// Builds a fresh world for a test or a table case. Handlers run directly when an event is
// delivered and no schedule is ever run, so feeds, messages and records pile up until the test
// reads them.
struct SpellWorld {
    engine::App app;
    // Refers into app, so app has to be declared first: members are initialised in the order of
    // their declaration.
    engine::World& w = app.world();
    // The test keeps the receiving end, so commands the handlers send wait here until sent() takes
    // them out. As a member initialiser it is ready before the constructor body hands out the
    // sender.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player, foe, pet, item;

    SpellWorld() {
        w.insert_resource(qnet::SelfGuid{kMe});
        // Must exist before the first unit() call, which writes to the index without checking for
        // null.
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(quarnel_app::ui_action::Spells{catalog(), {}});
        // These start in their default state, with no cast, channel or auto-repeat running. The
        // tests dereference them unchecked, so a resource they read has to be created here.
        w.init_resource<quarnel_app::ui_cast::CastBarFeed>();
        w.init_resource<inflight::PendingCast>();
        w.init_resource<inflight::QueuedMeleeSpell>();
        w.init_resource<inflight::ActiveChannel>();
        w.init_resource<inflight::AutoRepeatActive>();
        w.init_resource<quarnel_app::spell::cooldowns::Cooldowns>();
        w.init_resource<quarnel_app::spell::mods::SpellModifiers>();
        w.init_resource<quarnel_app::ui_pet::PetBar>();
        w.init_resource<ca::PlaySeq>();
        w.init_resource<quarnel_app::ui_loot::LootLatch>();
        w.init_resource<quarnel_app::ui_action::CastErrors>();
        w.init_resource<quarnel_app::items::Items>();
        w.init_resource<quarnel_app::ui_action::UiErrorKeys>();
        // The messages the handlers write, registered in a program by the plug-ins that own them.
        app.add_message<quarnel_app::combat_text::CombatTextSpawn>();
        app.add_message<quarnel_app::world_touch::GoLidOpen>();
        app.add_message<ca::CastEvent>();
        app.add_message<ca::SpellGoTargets>();
        app.add_message<ca::SheathRequest>();
        // Fills the registry that deliver() dispatches through. Without it an event would reach
        // none of the spell handlers.
        sn::register_handlers(app);
        player = unit(kMe, fields({{2, 0x19}, {128, kRangedTime}}));
        // Marks the one entity that is the player, matching the guid given as SelfGuid above.
        w.insert(player, qnet::SelfPlayer{});
        foe = unit(kFoe, fields({{2, 0x9}}));
        // Fields 12 and 13 carry the player's guid as low and high halves, 0x10 and 0. This ties
        // the pet to the player, so its casts count as those of the player's own pet.
        pet = unit(kPet, fields({{2, 0x9}, {12, uint32_t(kMe)}, {13, 0}}));
        item = unit(kItem, fields({{2, 0x3}, {3, kItemEntry}}));
    }
    // Spawns an entity and enters it in the guid index, which is how a guid in a message is turned
    // into an entity. Using a guid twice would repoint the index and leave the first entity
    // unreachable by guid.
    engine::Entity unit(uint64_t guid, qnet::ObjectFields f) {
        const auto e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{std::move(f)});
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // Parses and decodes one server body as the session does, then delivers its events.
    void receive(uint16_t opcode, const wp::Bytes& body) {
        // The body passes through the real parser and decoder, so these tests also cover the wire
        // layout of the messages they send.
        auto packet = quarnel_protocol::messages::parse::parse_server(opcode, body);
        // A fatal assertion leaves this function but not the calling test, which goes on and fails
        // its later checks too.
        ASSERT_TRUE(packet) << "opcode " << opcode;
        deliver(quarnel_protocol::events::decode::decode(std::move(*packet)));
    }
    void deliver(std::vector<SessionEvent> events) {
        // An empty list would run no handler, and a test expecting no effect would then pass for
        // the wrong reason.
        ASSERT_FALSE(events.empty());
        qnet::handlers::dispatch(w, std::move(events));
    }
    // Skips the packet stage and delivers a single event built from a kind and its payload, for
    // messages that these tests don't build as bytes.
    template <class T>
    void event(SessionEventKind kind, T payload) {
        std::vector<SessionEvent> events;
        events.emplace_back(kind, std::move(payload));
        deliver(std::move(events));
    }
    // Empties the channel, so a second call returns just what was sent since the first. Tests that
    // check for silence after a reply depend on this.
    std::vector<qnet::ClientCommand> sent() {
        std::vector<qnet::ClientCommand> out;
        while (auto c = channel.second.try_recv()) out.push_back(std::move(*c));
        return out;
    }
    // Drains the channel as sent() does, so calling both in a row gives the second an empty list.
    std::vector<CK> sent_kinds() {
        std::vector<CK> out;
        for (const auto& c : sent()) out.push_back(c.kind());
        return out;
    }
    // Copies the kinds and leaves the feed as it is. Edges from earlier messages in the same world
    // are therefore still in the result.
    std::vector<EdgeKind> edges() {
        std::vector<EdgeKind> out;
        for (const auto& e : w.res<quarnel_app::ui_cast::CastBarFeed>()->edges) out.push_back(e.kind);
        return out;
    }
    // Reads with a new cursor on each call, so nothing is consumed and repeated calls see the
    // earlier messages again. Counts are totals for the world, not for the last packet.
    template <class M>
    std::vector<M> messages() {
        std::vector<M> out;
        // Null when the message type was never registered, and the result is then as empty as for
        // a registered type with no messages. A new type checked here has to be added in the
        // constructor.
        if (const auto* m = w.res<engine::Messages<M>>()) {
            engine::MessageCursor c;
            for (const M* x : m->read(c)) out.push_back(*x);
        }
        return out;
    }
    inflight::PendingCast& pending() { return *w.res_mut<inflight::PendingCast>(); }
    // Returns the live list and not a copy, so a reference kept across another message shows the
    // changed records.
    const std::vector<quarnel_app::spell::cooldowns::Record>& cooldowns() {
        return w.res<quarnel_app::spell::cooldowns::Cooldowns>()->records;
    }
};

// The 21 registrations name 17 functions: on_cooldown_packet serves four kinds and on_channel two,
// and the rest serve one each.
TEST(SpellNet, RegistersTheTwentyOneHandlersInOrder) {
    engine::App app;
    sn::register_handlers(app);
    const auto* registry = app.world().res<qnet::handlers::NetHandlers>();
    ASSERT_NE(registry, nullptr);
    std::vector<std::pair<engine::SystemId, sn::Registration>> got;
    for (const auto& [kind, list] : registry->by_kind)
        for (const auto& h : list) got.push_back({h.id, {SessionEventKind(kind), h.name}});
    // The registry groups handlers by kind, which loses the order between kinds. Sorting by system
    // id restores it, as ids rise with registration.
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    using K = SessionEventKind;
    const std::vector<std::pair<K, std::string_view>> expected{
        {K::SpellBook, "on_spell_book"},         {K::ActionButtons, "on_action_buttons"},
        {K::SpellLearned, "on_spell_learned"},   {K::SpellRemoved, "on_spell_removed"},
        {K::SpellSuperceded, "on_spell_superceded"}, {K::CastResult, "on_cast_result"},
        {K::SpellStart, "on_spell_start"},       {K::SpellGo, "on_spell_go"},
        {K::SpellChainTargets, "on_spell_chain_targets"}, {K::SpellFailedOther, "on_spell_failed_other"},
        {K::SpellDelayed, "on_spell_delayed"},   {K::CancelAutoRepeat, "on_cancel_auto_repeat"},
        {K::SpellCooldowns, "on_cooldown_packet"}, {K::CooldownEvent, "on_cooldown_packet"},
        {K::ClearCooldown, "on_cooldown_packet"}, {K::CooldownCheat, "on_cooldown_packet"},
        {K::ItemCooldown, "on_item_cooldown"},   {K::ChannelStart, "on_channel"},
        {K::ChannelUpdate, "on_channel"},        {K::AuraDuration, "on_aura_duration"},
        {K::SpellModifier, "on_spell_modifier"},
    };
    // Has to be fatal, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].second.kind, expected[i].first) << i;
        EXPECT_EQ(got[i].second.name, "quarnel_app::spell::net::" + std::string(expected[i].second)) << i;
    }
}

TEST(SpellNet, SpellStartOpensTheBarOnlyForTimedNonRangedCastsOfThePlayer) {
    struct Case {
        const char* name;
        uint64_t caster;
        uint32_t spell;
        uint32_t cast_ms;
        std::vector<EdgeKind> edges;
        bool extends;  // the cast in flight moves to now + cast + 2 s
        bool casting;  // the caster gets its Casting
    };
    // The ranged row shows that the bar and the cast in flight are decided apart: no Start edge,
    // yet the deadline moves. It moves even though the armed spell is kBolt and the message names
    // kShoot.
    const std::vector<Case> cases{
        {"instant", kMe, kBolt, 0, {}, false, false},
        {"timed", kMe, kBolt, 1500, {EdgeKind::Start}, true, true},
        {"ranged", kMe, kShoot, 1500, {}, true, true},
        {"another unit", kFoe, kBolt, 1500, {}, false, true},
    };
    for (const auto& c : cases) {
        SpellWorld s;
        // Read before the message is handled, so the handler's own reading comes later. This makes
        // it a sound lower bound for the new deadline.
        const auto armed = inflight::Clock::now();
        s.pending().arm(kBolt, armed, true);
        // A copy of the deadline that arm() set. It lies further out than the one a start message
        // gives, so a moved deadline shows up as an earlier one.
        const auto before = *s.pending().end;
        s.receive(wp::kSpellStartOpcode, wp::spell_start({.caster = c.caster, .spell = c.spell, .cast_time_ms = c.cast_ms}));
        EXPECT_EQ(s.edges(), c.edges) << c.name;
        const auto end = *s.w.res<inflight::PendingCast>()->end;
        if (c.extends) {
            // For a 1500 ms cast the end must be at least 3500 ms after arming, and still before
            // the deadline from arm().
            EXPECT_GE(end, armed + std::chrono::milliseconds(c.cast_ms + 2000)) << c.name;
            EXPECT_LT(end, before) << c.name;
        } else {
            EXPECT_EQ(end, before) << c.name;
        }
        const auto target = c.caster == kMe ? s.player : s.foe;
        const auto* casting = s.w.get<ca::Casting>(target);
        EXPECT_EQ(casting != nullptr, c.casting) << c.name;
        if (casting) {
            EXPECT_EQ(casting->spell, c.spell) << c.name;
        }
        // Each case writes one Start event, the instant cast and the other unit included. The
        // event does not depend on the bar or on Casting.
        const auto events = s.messages<ca::CastEvent>();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].kind, ca::CastEvent::Kind::Start) << c.name;
        EXPECT_EQ(events[0].caster, target) << c.name;
        // Cast numbers come from a counter in the world. Each case has a new world, so the first
        // cast is number 1.
        EXPECT_EQ(events[0].cast, 1u) << c.name;
    }
}

TEST(SpellNet, SpellStartOfARangedSpellNocksOrDropsTheAmmunition) {
    // Zero and a missing ammunition block mean the same: whatever was nocked is dropped.
    const std::vector<std::pair<std::optional<uint32_t>, bool>> cases{{2512, true}, {0, false}, {std::nullopt, false}};
    for (const auto& [ammo, nocked] : cases) {
        SpellWorld s;
        // A different display is planted first, so that replacing it (99 becomes 2512) and
        // removing it can both be told from doing nothing.
        s.w.insert(s.player, ca::NockedAmmo{99});
        s.receive(wp::kSpellStartOpcode, wp::spell_start({.caster = kMe, .spell = kShoot, .ammo = ammo}));
        const auto* held = s.w.get<ca::NockedAmmo>(s.player);
        EXPECT_EQ(held != nullptr, nocked);
        if (held) {
            EXPECT_EQ(held->display, *ammo);
        }
    }
}

TEST(SpellNet, CastResultFailuresByCode) {
    struct Case {
        const char* name;
        uint32_t spell;
        uint8_t code;
        bool error;          // a cast error is pushed
        bool auto_repeat;    // auto-repeat of the spell still runs
        bool held_cooldown;  // the spell's held record stays
    };
    // The code decides how much is undone. 0x17 pushes no error and leaves auto-repeat running,
    // 0x3c ends auto-repeat but keeps the cooldown record, and 0x5a ends both.
    const std::vector<Case> cases{
        {"not reported", kShoot, 0x17, false, true, true},
        {"not ready", kHeld, 0x3c, true, false, true},
        {"out of range", kHeld, 0x5a, true, false, false},
    };
    for (const auto& c : cases) {
        SpellWorld s;
        // The cast, auto-repeat, Casting and a cooldown record are all set up for the same spell,
        // so each check below has something that could have been cleared.
        s.pending().arm(c.spell, inflight::Clock::now(), true);
        s.w.res_mut<inflight::AutoRepeatActive>()->spell = c.spell;
        s.w.insert(s.player, ca::Casting{c.spell});
        s.w.res_mut<quarnel_app::spell::cooldowns::Cooldowns>()->start_spell(
            c.spell, *s.w.res<quarnel_app::ui_action::Spells>()->get(c.spell), 0, inflight::Clock::now(), nullptr);
        // The 7 is passed through unchanged and comes back as the first member of the pushed
        // CastFail.
        s.receive(wp::kCastResultOpcode, wp::cast_result(c.spell, c.code, 7));
        // From here to the Casting check the outcome is the same for all three codes: the cast in
        // flight ends, the bar gets one Failed edge and the pose is removed.
        EXPECT_FALSE(s.w.res<inflight::PendingCast>()->end) << c.name;
        EXPECT_EQ(s.edges(), std::vector<EdgeKind>{EdgeKind::Failed}) << c.name;
        EXPECT_EQ(s.w.get<ca::Casting>(s.player), nullptr) << c.name;
        const auto& errors = s.w.res<quarnel_app::ui_action::CastErrors>()->failures;
        if (c.error) {
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_EQ(errors[0], (quarnel_app::ui_action::CastFail{7, c.spell, quarnel_app::ui_action::Caster::Player, 0, c.code})) << c.name;
        } else {
            EXPECT_TRUE(errors.empty()) << c.name;
        }
        EXPECT_EQ(s.w.res<inflight::AutoRepeatActive>()->spell.has_value(), c.auto_repeat) << c.name;
        EXPECT_EQ(!s.cooldowns().empty(), c.held_cooldown) << c.name;
        const auto events = s.messages<ca::CastEvent>();
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].kind, ca::CastEvent::Kind::Fail) << c.name;
    }
}

TEST(SpellNet, CastResultOfTheLiveCastChainsModalNextSpell) {
    // Both outcomes chain. With the failure code 0x17 the follow-up is still cast, as long as the
    // result belongs to the cast in flight.
    for (const bool success : {true, false}) {
        SpellWorld s;
        s.pending().arm(kOpener, inflight::Clock::now(), true);
        s.receive(wp::kCastResultOpcode,
                  success ? wp::cast_result(kOpener) : wp::cast_result(kOpener, uint8_t(0x17)));
        const auto sent = s.sent();
        ASSERT_EQ(sent.size(), 1u) << success;
        // Null if the command is of another kind, so this checks the kind before the spell id is
        // read.
        const auto* cast = sent[0].get<CK::CastSpell>();
        ASSERT_NE(cast, nullptr) << success;
        EXPECT_EQ(std::get<0>(*cast), kBolt) << success;
    }
    // A result for a cast no longer in flight chains nothing.
    SpellWorld s;
    s.receive(wp::kCastResultOpcode, wp::cast_result(kOpener));
    EXPECT_TRUE(s.sent().empty());
}

TEST(SpellNet, WandGoAddsTheRangedTimeToTheCategoryUnlessFlagged) {
    // Both wands have a category recovery of 500 ms. The plain one gets 500 + 2800 = 3300 ms, and
    // the one flagged 0x20000 stays at 500 ms.
    for (const auto& [spell, category_ms] : {std::pair{kShoot, 500u + kRangedTime}, std::pair{kShootFlat, 500u}}) {
        SpellWorld s;
        s.pending().arm(spell, inflight::Clock::now(), false);
        s.receive(wp::kSpellGoOpcode, wp::spell_go({.caster = kMe, .spell = spell, .hits = {kFoe}, .unit_target = kFoe}));
        ASSERT_EQ(s.cooldowns().size(), 1u) << spell;
        EXPECT_EQ(cd::to_ms(s.cooldowns()[0].category_timer.duration), category_ms) << spell;
        EXPECT_EQ(s.cooldowns()[0].category, 76u) << spell;
        // The go message ends the cast in flight, here for a cast that had no start message before
        // it.
        EXPECT_FALSE(s.w.res<inflight::PendingCast>()->end) << spell;
        EXPECT_TRUE(s.edges().empty()) << "no Casting on the player: no stop edge";
    }
}

TEST(SpellNet, ItemGoWithAnUncachedTemplateStartsTheSpellsOwnCooldownAndAsksOnce) {
    SpellWorld s;
    // The template is still unknown at the second go, yet no second query follows: a request
    // already made for the entry is not repeated.
    for (int i = 0; i < 2; ++i)
        s.receive(wp::kSpellGoOpcode, wp::spell_go({.cast_object = kItem, .caster = kMe, .spell = kBolt}));
    const auto sent = s.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind(), CK::ItemQuery);
    // Each go adds its own record; the list only prunes what has run out.
    ASSERT_EQ(s.cooldowns().size(), 2u);
    EXPECT_EQ(s.cooldowns()[0].spell, kBolt);
    // With no template to consult, the record is filed under the spell alone, with item 0 and the
    // 8000 ms from the spell's own row.
    EXPECT_EQ(s.cooldowns()[0].item, 0u);
    EXPECT_EQ(cd::to_ms(s.cooldowns()[0].own.duration), 8000u);
}

TEST(SpellNet, PetGoStartsThePetsCooldownNotThePlayers) {
    SpellWorld s;
    // The caster's guid picks the list. The pet's record goes to the pet bar's cooldowns and the
    // player's list stays empty.
    s.receive(wp::kSpellGoOpcode, wp::spell_go({.caster = kPet, .spell = kBite, .hits = {kFoe}}));
    EXPECT_TRUE(s.cooldowns().empty());
    const auto& pet = s.w.res<quarnel_app::ui_pet::PetBar>()->pet_cooldowns.records;
    ASSERT_EQ(pet.size(), 1u);
    EXPECT_EQ(pet[0].spell, kBite);
    EXPECT_EQ(cd::to_ms(pet[0].own.duration), 10000u);
}

TEST(SpellNet, SpellGoOfTheCasterHimselfGivesEmptyHopsButTargetsWithTheCaster) {
    SpellWorld s;
    s.w.insert(s.foe, ca::Casting{kBolt});
    // The foe is both caster and hit. A beam from a unit to itself has no hop, so the hop list is
    // present but empty, while the target message keeps the caster as a hit.
    s.receive(wp::kSpellGoOpcode, wp::spell_go({.caster = kFoe, .spell = kBolt, .hits = {kFoe}}));
    const auto* hops = s.w.get<quarnel_app::entities::chain_beam::ChainHops>(s.foe);
    ASSERT_NE(hops, nullptr);
    EXPECT_TRUE(hops->hops.empty());
    EXPECT_EQ(s.w.get<ca::Casting>(s.foe), nullptr);
    const auto targets = s.messages<ca::SpellGoTargets>();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].hits, std::vector<engine::Entity>{s.foe});
    const auto events = s.messages<ca::CastEvent>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ca::CastEvent::Kind::Go);
    // The event and the target message carry the same cast number, which lets a reader pair them.
    EXPECT_EQ(events[0].cast, targets[0].cast);
}

TEST(SpellNet, SpellGoWithOnlyUnknownTargetsWritesTheEventButNoTargets) {
    SpellWorld s;
    // Neither guid is in the index, so no entity can be named as a target. The cast event needs
    // just the caster and is written all the same.
    s.receive(wp::kSpellGoOpcode, wp::spell_go({.caster = kFoe, .spell = kBolt, .hits = {0x999}, .misses = {{0x998, 1}}}));
    EXPECT_TRUE(s.messages<ca::SpellGoTargets>().empty());
    EXPECT_EQ(s.messages<ca::CastEvent>().size(), 1u);
    // A destination alone is enough, in engine coordinates.
    const quarnel_fixtures::DebugLines lines;
    s.receive(wp::kSpellGoOpcode,
              wp::spell_go({.caster = kFoe, .spell = kBolt, .destination = std::array<float, 3>{1, 2.5f, 3}}));
    // The log line holds the destination in the packet's axis order, before conversion. The text
    // is matched literally, so rewording that log line breaks this check.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("go_target None, dest Some((1.0, 2.5, 3.0)), ammo None)"), 1u);
    const auto targets = s.messages<ca::SpellGoTargets>();
    ASSERT_EQ(targets.size(), 1u);
    // Server (x, y, z) becomes engine (-y, z, -x), so (1, 2.5, 3) turns into (-2.5, 3, -1).
    EXPECT_EQ(targets[0].destination, glm::vec3(-2.5f, 3, -1));
}

TEST(SpellNet, MissTexts) {
    struct Case {
        const char* name;
        uint64_t caster;
        uint32_t spell;
        std::vector<std::pair<uint64_t, uint8_t>> misses;
        std::vector<std::pair<std::string, std::optional<uint32_t>>> texts;  // text, colour
        // Runs parallel to texts: the unit at an index is the one that the text at that index
        // floats over.
        std::vector<uint64_t> over;
    };
    // Three misses can give one text, as reasons 0 and 12 have none. A spell missing from the
    // catalog still gets its text but no colour, and a reflect off the player's own cast shows
    // nothing.
    const std::vector<Case> cases{
        {"player dodged", kMe, kBolt, {{kFoe, 3}}, {{"Dodge", 0xFFFFDE00u}}, {kFoe}},
        {"absorb and no-text reasons", kMe, kBolt, {{kFoe, 10}, {kFoe, 0}, {kFoe, 12}}, {{"Absorb", 0xFFFFDE00u}}, {kFoe}},
        {"other unit reflected", kFoe, kBolt, {{kPet, 11}}, {}, {}},
        {"pet missed", kPet, kBite, {{kFoe, 1}}, {{"Miss", 0xFFFFDE00u}}, {kFoe}},
        {"unknown spell of the player", kMe, 999, {{kFoe, 2}}, {{"Resist", std::nullopt}}, {kFoe}},
        {"reflected back at the player", kMe, kBolt, {{kFoe, 11}}, {}, {}},
        {"travelling spell", kMe, kBolt2, {{kFoe, 1}}, {}, {}},
    };
    for (const auto& c : cases) {
        SpellWorld s;
        s.receive(wp::kSpellGoOpcode, wp::spell_go({.caster = c.caster, .spell = c.spell, .misses = c.misses}));
        const auto spawned = s.messages<quarnel_app::combat_text::CombatTextSpawn>();
        // Fatal, since the loop indexes the expected texts and units by the number of spawned
        // ones.
        ASSERT_EQ(spawned.size(), c.texts.size()) << c.name;
        for (size_t i = 0; i < spawned.size(); ++i) {
            EXPECT_EQ(spawned[i].text, c.texts[i].first) << c.name;
            EXPECT_EQ(spawned[i].colour, c.texts[i].second) << c.name;
            EXPECT_EQ(spawned[i].target, *s.w.res<qnet::GuidIndex>()->find(c.over[i])) << c.name;
        }
    }
}

TEST(SpellNet, ReflectFloatsOverTheCaster) {
    // Only the player's and the pet's misses float texts; another unit's reflect stays silent, so
    // the reflect rule shows on the pet reflecting off a foe.
    SpellWorld s;
    s.receive(wp::kSpellGoOpcode, wp::spell_go({.caster = kPet, .spell = kBite, .misses = {{kFoe, 11}}}));
    const auto spawned = s.messages<quarnel_app::combat_text::CombatTextSpawn>();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].text, "Reflect");
    // The miss list names the foe, but a reflect moves the text to the caster. A plain miss by the
    // pet floats over the foe instead.
    EXPECT_EQ(spawned[0].target, s.pet);
}

TEST(SpellNet, ChannelUpdateOfZeroClearsTheChannel) {
    SpellWorld s;
    s.event(SessionEventKind::ChannelStart, quarnel_protocol::messages::spells::ChannelStart{kBolt, 5000});
    // Checks that the channel is open first; otherwise finding it closed after the update would
    // prove nothing.
    ASSERT_TRUE(s.w.res<inflight::ActiveChannel>()->channel);
    s.event(SessionEventKind::ChannelUpdate, quarnel_protocol::messages::spells::ChannelUpdate{0});
    EXPECT_FALSE(s.w.res<inflight::ActiveChannel>()->channel);
    const auto& edges = s.w.res<quarnel_app::ui_cast::CastBarFeed>()->edges;
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0], (CastBarEdge{EdgeKind::ChannelStart, kBolt, 5000}));
    // The update edge carries spell 0 and not kBolt, so a reader of the feed has to remember the
    // spell from the ChannelStart edge.
    EXPECT_EQ(edges[1], (CastBarEdge{EdgeKind::ChannelUpdate, 0, 0}));
}

TEST(SpellNet, FailureOfAnotherUnitTouchesOnlyItsOwnMatchingCast) {
    SpellWorld s;
    // The player casts the same spell as the foe, so matching on the spell id alone would wrongly
    // end the player's cast as well.
    s.w.insert(s.player, ca::Casting{kBolt});
    s.w.insert(s.foe, ca::Casting{kBolt});
    s.event(SessionEventKind::SpellFailedOther, quarnel_protocol::messages::SpellFailedOther{kFoe, kShoot});
    EXPECT_NE(s.w.get<ca::Casting>(s.foe), nullptr) << "another spell";
    s.event(SessionEventKind::SpellFailedOther, quarnel_protocol::messages::SpellFailedOther{kFoe, kBolt});
    EXPECT_EQ(s.w.get<ca::Casting>(s.foe), nullptr);
    EXPECT_NE(s.w.get<ca::Casting>(s.player), nullptr);
    EXPECT_TRUE(s.edges().empty());
    // Both failures write an event, including the one whose spell did not match and left Casting
    // in place.
    EXPECT_EQ(s.messages<ca::CastEvent>().size(), 2u);
}

TEST(SpellNet, ServerCancelOfAutoRepeatDropsThePoseAndAnswers) {
    SpellWorld s;
    // The running spell, the pose and the nocked ammunition are separate pieces of state, and the
    // server's cancel has to clear all three.
    s.w.res_mut<inflight::AutoRepeatActive>()->spell = kShoot;
    s.w.insert(s.player, ca::AutoRepeatArmed{});
    s.w.insert(s.player, ca::NockedAmmo{2512});
    s.event(SessionEventKind::CancelAutoRepeat, 0);
    EXPECT_FALSE(s.w.res<inflight::AutoRepeatActive>()->spell);
    EXPECT_FALSE(s.w.has<ca::AutoRepeatArmed>(s.player));
    EXPECT_FALSE(s.w.has<ca::NockedAmmo>(s.player));
    // Reading the reply also drains the channel, so the check after the second cancel sees just
    // what that one sent.
    EXPECT_EQ(s.sent_kinds(), std::vector<CK>{CK::CancelAutoRepeat});
    // Nothing repeating: nothing to answer.
    s.event(SessionEventKind::CancelAutoRepeat, 0);
    EXPECT_TRUE(s.sent().empty());
}

}  // namespace
}  // namespace spell_net_test

// The combat log's handlers as the session delivers events to them: which builders each event
// reaches, with the logging switch of periodic spells, and the honour and level-up entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/interface/combat_log/plugin.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/tests/interface/combat_log/chat_scene.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace combat_log_plugin_test {
namespace {

namespace qa = quarnel_app;
namespace msg = quarnel_protocol::messages;
namespace scene = combat_log_scene;
using quarnel_protocol::events::SessionEvent;
using K = quarnel_protocol::events::SessionEventKind;

constexpr uint64_t kMe = scene::kMe, kBoar = scene::kBoar;

// The plug-in over the resources its handlers read, with the player and a boar beside them.
struct CombatApp {
    // The world behind this app outlives the sends of a test: what one event writes is still there
    // when the next is checked, so expectations count up over the test.
    engine::App app;

    CombatApp() {
        auto& w = app.world();
        // The handlers tell the player's hits from others' by this GUID; without it the
        // classification used for the floating texts calls everyone a stranger.
        w.insert_resource(qa::net::SelfGuid{kMe});
        w.init_resource<qa::ui_party::GroupState>();
        w.init_resource<qa::net::Reputations>();
        w.init_resource<qa::ui_chat::combat::CombatLogRanges>();
        w.init_resource<qa::ui_chat::combat::LogPeriodicSpells>();
        w.init_resource<qa::ui_chat::feed::ChatLog>();
        w.init_resource<qa::names::NameCache>();
        // The index leads from a GUID to its entity. It is filled here, since the entities exist
        // only once they are spawned, and then moved into the world as one resource.
        qa::net::GuidIndex index;
        index.map[kMe] = w.spawn(scene::UnitFields::player(scene::kOwnTemplate, scene::kControlled).store(),
                                 engine::Transform::from_xyz(0, 0, 0));
        index.map[kBoar] = w.spawn(scene::UnitFields::creature(scene::kHostileTemplate).store(),
                                   engine::Transform::from_xyz(5, 0, 0));
        w.insert_resource(std::move(index));
        // What the handlers write; in the programs the unit frames, the floating texts and the
        // session register these.
        app.add_message<qa::combat_text::CombatTextSpawn>()
            .add_message<qa::ui_unit::UnitCombatFeedback>()
            .add_message<qa::ui_unit::CombatTextEvent>()
            .add_message<qa::net::ServerSoundMessage>();
        // The plug-in adds handlers but no message buffers, so the four buffers above have to come
        // from the fixture.
        app.add_plugin(qa::combat_log::CombatLogPlugin{});
    }

    // Delivers one event as a batch of its own, straight to the registered handlers, without
    // running a frame. The payload is taken by value, so a test can send a message, change its
    // copy and send it again.
    template <class M>
    void send(K kind, M payload) {
        std::vector<SessionEvent> events;
        events.emplace_back(kind, std::move(payload));
        qa::net::handlers::dispatch(app.world(), std::move(events));
    }
    // The switch is dereferenced unchecked, which relies on the constructor having put the
    // resource in.
    void periodic(bool on) { app.world().res_mut<qa::ui_chat::combat::LogPeriodicSpells>()->on = on; }

    const qa::ui_chat::feed::ChatLog& log() { return *app.world().res<qa::ui_chat::feed::ChatLog>(); }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const auto& line : scene::lines(log())) out.push_back(line.key);
        return out;
    }
    // Copies out what is in the buffer of M, oldest first, without consuming it. Ids start at 0,
    // so the length serves as the end as long as nothing has been dropped from the buffer; the
    // tests here run no frame. A buffer that was not registered gives an empty list.
    template <class M>
    std::vector<M> messages() {
        std::vector<M> out;
        const auto* buffer = app.world().res<engine::Messages<M>>();
        for (uint64_t id = 0; buffer && id < buffer->len(); ++id)
            if (const M* m = buffer->at_id(id)) out.push_back(*m);
        return out;
    }
};

TEST(CombatLogPlugin, RegistersTwentyHandlersInTheirOrder) {
    CombatApp a;
    const auto* handlers = a.app.world().res<qa::net::handlers::NetHandlers>();
    ASSERT_NE(handlers, nullptr);
    // Twenty kinds but nineteen functions: a proc resist and an immunity share
    // on_spell_outcome_log, which therefore has to be found under both kinds.
    const std::vector<std::pair<K, std::string_view>> expected = {
        {K::AttackerState, "on_attacker_state"},
        {K::SpellDamageLog, "on_spell_damage_log"},
        {K::PeriodicAuraLog, "on_periodic_aura_log"},
        {K::SpellHealLog, "on_spell_heal_log"},
        {K::SpellEnergizeLog, "on_spell_energize_log"},
        {K::DamageShield, "on_damage_shield"},
        {K::SpellLogMiss, "on_spell_log_miss"},
        {K::PartyKillLog, "on_party_kill_log"},
        {K::SpellInstaKillLog, "on_spell_insta_kill_log"},
        {K::ProcResist, "on_spell_outcome_log"},
        {K::SpellOrDamageImmune, "on_spell_outcome_log"},
        {K::SpellDispelLog, "on_spell_dispel_log"},
        {K::DispelFailed, "on_dispel_failed"},
        {K::EnchantmentLog, "on_enchantment_log"},
        {K::SpellLogExecute, "on_spell_log_execute"},
        {K::EnvironmentalDamageLog, "on_environmental_damage_log"},
        {K::XpGain, "on_xp_gain"},
        {K::ExplorationXp, "on_exploration_xp"},
        {K::LevelUp, "on_level_up"},
        {K::PvpCredit, "on_pvp_credit"},
    };
    for (const auto& [kind, name] : expected) {
        const auto* list = handlers->handlers(kind);
        ASSERT_NE(list, nullptr) << name;
        // Counts instead of searching, because a handler registered twice would write its line
        // twice. Handlers that others add for the same kind do not disturb the count, as the full
        // name with its namespace is compared.
        const auto mine = std::count_if(list->begin(), list->end(), [&](const auto& h) {
            return h.name == "quarnel_app::combat_log::" + std::string(name);
        });
        EXPECT_EQ(mine, 1) << name;
    }
    // Nothing but the handlers: no system of its own in the frame.
    for (const engine::ScheduleLabel label : {engine::PreUpdate, engine::Update, engine::PostUpdate})
        if (auto* schedule = a.app.world().schedules().get(label)) {
            // A schedule that was never created passes as well, since get then gives null; one
            // that exists must hold no systems.
            EXPECT_TRUE(schedule->order(a.app.world()).empty()) << label.name;
        }
    // Nor a message: the buffers the handlers write are their owners'.
    engine::App bare;
    // The fixture registers the buffers itself and so could not show this; an app with nothing but
    // the plug-in can.
    bare.add_plugin(qa::combat_log::CombatLogPlugin{});
    const engine::World& w = bare.world();
    EXPECT_FALSE(w.has_resource<engine::Messages<qa::combat_text::CombatTextSpawn>>());
    EXPECT_FALSE(w.has_resource<engine::Messages<qa::ui_unit::UnitCombatFeedback>>());
    EXPECT_FALSE(w.has_resource<engine::Messages<qa::ui_unit::CombatTextEvent>>());
    EXPECT_FALSE(w.has_resource<engine::Messages<qa::net::ServerSoundMessage>>());
}

TEST(CombatLogPlugin, AResistAndAnImmunityOfTheSameFieldsMakeTheirOwnLines) {
    CombatApp a;
    // One payload for both sends, so that the event kind is all that can make the two keys differ.
    // The player is the caster and the boar the target, hence SELFOTHER in both.
    const msg::combat::SpellOutcomeLog outcome{kMe, kBoar, 0, 0};
    a.send(K::ProcResist, outcome);
    a.send(K::SpellOrDamageImmune, outcome);
    EXPECT_EQ(a.keys(), (std::vector<std::string>{"PROCRESISTSELFOTHER", "IMMUNESPELLSELFOTHER"}));
}

TEST(CombatLogPlugin, PeriodicSpellsOffSilenceTheAuraLogButNotTheFloatingTextOfAPeriodicHit) {
    CombatApp a;
    a.periodic(false);
    // The ticks come first, then the target and the caster: this is the boar's tick of 40 on the
    // player, which would otherwise give feedback and an event.
    a.send(K::PeriodicAuraLog, msg::combat::PeriodicAuraLog{{msg::combat::tick::Damage{40, 2, 0, 0}}, kMe, kBoar, 0});
    EXPECT_TRUE(a.log().pending.empty());
    EXPECT_TRUE(a.messages<qa::ui_unit::UnitCombatFeedback>().empty());
    EXPECT_TRUE(a.messages<qa::ui_unit::CombatTextEvent>().empty());
    EXPECT_TRUE(a.messages<qa::combat_text::CombatTextSpawn>().empty());

    // Periodic spell hits: the player's on the boar floats and gives feedback, the boar's on the
    // player gives feedback; neither makes a line nor a combat-text event.
    msg::combat::SpellDamageLog hit{.target = kBoar, .caster = kMe, .spell = 0, .damage = 30, .school = 2};
    // The flag marks the hit as periodic. Such a hit obeys the switch for its line and its event,
    // but not for its feedback and its floating number.
    hit.flag = true;
    a.send(K::SpellDamageLog, hit);
    // Turns the same hit round: now the boar strikes the player.
    std::swap(hit.target, hit.caster);
    a.send(K::SpellDamageLog, hit);
    EXPECT_TRUE(a.log().pending.empty());
    EXPECT_TRUE(a.messages<qa::ui_unit::CombatTextEvent>().empty());
    EXPECT_EQ(a.messages<qa::ui_unit::UnitCombatFeedback>().size(), 2u);
    const auto spawns = a.messages<qa::combat_text::CombatTextSpawn>();
    // One number for two hits, because nothing floats over the player. The assertion stops the
    // test before an empty list is indexed.
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].text, "30");

    // With the switch on the tick makes its line, its feedback and its text.
    a.periodic(true);
    // Target and caster are now the boar and the player. The buffers still hold the two earlier
    // hits, so one more tick takes the feedback from 2 to 3 and the floating texts from 1 to 2.
    a.send(K::PeriodicAuraLog, msg::combat::PeriodicAuraLog{{msg::combat::tick::Damage{40, 2, 0, 0}}, kBoar, kMe, 0});
    EXPECT_EQ(a.keys(), (std::vector<std::string>{"PERIODICAURADAMAGESELFOTHER"}));
    EXPECT_EQ(a.messages<qa::ui_unit::UnitCombatFeedback>().size(), 3u);
    EXPECT_EQ(a.messages<qa::combat_text::CombatTextSpawn>().size(), 2u);
}

TEST(CombatLogPlugin, HonourAndLevelUpsGoToTheChatLog) {
    CombatApp a;
    // The honour travels in an unsigned field: uint32_t(-3) is 4294967293 and has to be shown as
    // "-3". The rank of 300 is out of range and is stored as 0, not as the 44 that cutting it to
    // eight bits would give.
    a.send(K::PvpCredit, msg::pvp::PvpCredit{kBoar, uint32_t(-3), 300});
    const auto events = a.messages<qa::ui_unit::CombatTextEvent>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (qa::ui_unit::CombatTextEvent{"-3", std::nullopt, "HONOR_GAINED"}));
    ASSERT_EQ(a.log().pending.size(), 1u);
    // get_if gives null when the entry is of another type, so the assertion after it also checks
    // the type.
    const auto* credit = std::get_if<qa::ui_chat::feed::pending::PvpCredit>(&a.log().pending[0]);
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(credit->victim, kBoar);
    EXPECT_EQ(credit->rank, 0u);

    // values[0] is the new level, and the flag is set from level 10 on: 10 gives 1 and 9 gives 0.
    // The higher level goes first, so the flag cannot come from the order of arrival.
    for (const uint32_t level : {10u, 9u}) {
        msg::progression::LevelUpInfo info;
        info.values[0] = level;
        a.send(K::LevelUp, info);
    }
    // Level gains are kept in a list of their own beside the pending entries, as pairs of the
    // message and its flag.
    const auto& gains = a.log().level_up_gains;
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].second, 1u);
    EXPECT_EQ(gains[1].second, 0u);
}

}  // namespace
}  // namespace combat_log_plugin_test

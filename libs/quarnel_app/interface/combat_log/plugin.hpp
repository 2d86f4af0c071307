// The combat log: the server's combat messages turned into what the player reads and sees. Each
// handler takes one session event and hands it to the chat-line builders (combat lines queued on
// the chat log) and the floating-text builders (texts over units, unit-frame feedback and
// combat-text events about the player); experience, exploration, level-up and honour entries go to
// the chat log. The handlers keep nothing between events.
//
// Files:
//   plugin             this plug-in, the handlers and what they read and write
//   chat               the chat lines of hits, damage, ticks, heals, power, shields and drains
//   chat_outcomes      the chat lines of spell outcomes, kills, dispels, enchantments, executed
//                      effects and reputation changes
//   standing_lines     the reputation-change lines written through the session's standings seam
//   text (game floor)  the floating texts, feedback and combat-text events
#pragma once

#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/interface/combat_log/chat.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/game/ui_unit/combat_text.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace engine {
struct Transform;
}
namespace quarnel_app::net {
struct Reputations;
struct NetCommands;
}  // namespace quarnel_app::net
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::ui_party {
struct GroupState;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::combat_log {

using quarnel_protocol::events::SessionEvent;

// What the handlers read: who the player is, the group, the units known, the factions and
// standings that classify them, the spell table (its absence leaves spell names empty), the
// reporting ranges and whether periodic spell ticks are logged.
struct Ctx {
    engine::Option<engine::Res<net::SelfGuid>> self;
    engine::Res<ui_party::GroupState> group;
    engine::Res<net::GuidIndex> index;
    engine::Option<engine::Res<target::relations::Factions>> factions;
    engine::Res<net::Reputations> reputations;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Res<ui_chat::combat::CombatLogRanges> ranges;
    engine::Res<ui_chat::combat::LogPeriodicSpells> log_periodic;
    using bundle = engine::Bundle<decltype(self), decltype(group), decltype(index), decltype(factions),
                                  decltype(reputations), decltype(spells), decltype(ranges), decltype(log_periodic)>;

    [[nodiscard]] std::optional<uint64_t> self_guid() const { return self ? (*self)->guid : std::nullopt; }
    // The combat-log context of the chat-line builders, with `periodic` as its logging switch.
    [[nodiscard]] chat::Context chat(bool periodic) const;
    [[nodiscard]] const quarnel_formats::spells::SpellCatalog* catalog() const;
};

// What the handlers write, and the units' update fields and positions they read on the way.
struct Sinks {
    engine::Option<engine::Res<combat_text::law::DamageTextGates>> gates;
    engine::Query<const net::ObjectStore&> stores;
    engine::Query<const engine::Transform&> poses;
    engine::ResMut<ui_chat::feed::ChatLog> chat_log;
    engine::Res<names::NameCache> names;
    engine::Option<engine::ResMut<net::NetCommands>> commands;
    engine::MessageWriter<combat_text::CombatTextSpawn> spawns;
    engine::MessageWriter<ui_unit::UnitCombatFeedback> feedback;
    engine::MessageWriter<ui_unit::CombatTextEvent> events;
    using bundle = engine::Bundle<decltype(gates), decltype(stores), decltype(poses), decltype(chat_log),
                                  decltype(names), decltype(commands), decltype(spawns), decltype(feedback),
                                  decltype(events)>;
};

using Event = engine::In<SessionEvent>;

void on_attacker_state(Event e, Ctx ctx, Sinks sinks);
void on_spell_damage_log(Event e, Ctx ctx, Sinks sinks);
void on_periodic_aura_log(Event e, Ctx ctx, Sinks sinks);
void on_spell_heal_log(Event e, Ctx ctx, Sinks sinks);
void on_spell_energize_log(Event e, Ctx ctx, Sinks sinks);
void on_damage_shield(Event e, Ctx ctx, Sinks sinks);
void on_spell_log_miss(Event e, Ctx ctx, Sinks sinks);
void on_party_kill_log(Event e, Ctx ctx, Sinks sinks);
void on_spell_insta_kill_log(Event e, Ctx ctx, Sinks sinks);
// Resists and immunities: the resist line for a proc resist, the immune line otherwise.
void on_spell_outcome_log(Event e, Ctx ctx, Sinks sinks);
void on_spell_dispel_log(Event e, Ctx ctx, Sinks sinks);
void on_dispel_failed(Event e, Ctx ctx, Sinks sinks);
void on_enchantment_log(Event e, Ctx ctx, Sinks sinks);
void on_spell_log_execute(Event e, Ctx ctx, Sinks sinks);
void on_environmental_damage_log(Event e, Ctx ctx, Sinks sinks);
void on_xp_gain(Event e, Ctx ctx, Sinks sinks);
void on_exploration_xp(Event e, Ctx ctx, Sinks sinks, engine::Option<engine::Res<area::AreaTableRes>> areas,
                       engine::Option<engine::Res<sound::zone::ExplorationSounds>> sounds,
                       engine::MessageWriter<net::ServerSoundMessage> played);
void on_level_up(Event e, Sinks sinks);
// Honour: its chat-log entry (a rank beyond 255 kept as 0) and an "HONOR_GAINED" combat-text event.
void on_pvp_credit(Event e, Sinks sinks);

// Registers the twenty handlers in their fixed order and nothing else: the resources they read and
// the messages they write (floating texts, unit-frame feedback, combat-text events, server sounds)
// are registered by their owners.
struct CombatLogPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::combat_log::CombatLogPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::combat_log

// The spell feature's server-event handlers: the cast lifecycle, the spell book and action
// buttons, the cooldown and modifier messages, and the spell-go and chain-target messages; the
// parameters they share, and their registration with the handler registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_cast/edges.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/game/world_touch/lid.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::spell::net {

using quarnel_protocol::events::SessionEvent;
using quarnel_protocol::events::SessionEventKind;

// What every handler but the cast-result one shares: who the player is, the catalog, the
// commands, the cast bar and the casts in flight, the cooldowns, the modifiers, the pet bar and
// the animation sequence.
struct Lifecycle {
    engine::Option<engine::Res<quarnel_app::net::SelfGuid>> self;
    engine::Res<quarnel_app::net::GuidIndex> guids;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::ResMut<quarnel_app::net::NetCommands> commands;
    engine::ResMut<ui_cast::CastBarFeed> bar;
    engine::ResMut<inflight::PendingCast> pending;
    engine::ResMut<inflight::QueuedMeleeSpell> queued;
    engine::ResMut<cooldowns::Cooldowns> cooldowns;
    engine::ResMut<inflight::AutoRepeatActive> auto_repeat;
    engine::ResMut<inflight::ActiveChannel> channel;
    engine::ResMut<mods::SpellModifiers> modifiers;
    engine::ResMut<ui_pet::PetBar> pet_bar;
    engine::ResMut<creature_anim::PlaySeq> seq;
    using bundle = engine::Bundle<decltype(self), decltype(guids), decltype(spells), decltype(commands), decltype(bar),
                                  decltype(pending), decltype(queued), decltype(cooldowns), decltype(auto_repeat),
                                  decltype(channel), decltype(modifiers), decltype(pet_bar), decltype(seq)>;

    [[nodiscard]] std::optional<uint64_t> self_guid() const { return self ? (*self)->guid : std::nullopt; }
    [[nodiscard]] bool is_self(uint64_t guid) const { return self_guid() == guid; }
    [[nodiscard]] const quarnel_formats::spells::SpellDisplay* row(uint32_t spell) const {
        return spells ? (*spells)->get(spell) : nullptr;
    }
};

// What the handlers that reach the world share.
struct Scene {
    engine::Commands& commands;
    engine::Query<const creature_anim::Casting&> casting;
    engine::Query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>, engine::With<creature_anim::Engaged>>
        engaged;
    engine::Query<const quarnel_app::net::ObjectStore&> stores;
    engine::Option<engine::Res<items::Items>> items;
    engine::ResMut<ui_loot::LootLatch> loot;
    engine::Option<engine::Res<combat_text::law::DamageTextGates>> gates;
    engine::MessageWriter<creature_anim::CastEvent> cast_events;
    engine::MessageWriter<creature_anim::SpellGoTargets> go_targets;
    engine::MessageWriter<combat_text::CombatTextSpawn> combat_text;
    engine::MessageWriter<world_touch::GoLidOpen> lids;
    engine::MessageWriter<creature_anim::SheathRequest> sheaths;
    using bundle = engine::Bundle<engine::Commands&, decltype(casting), decltype(engaged), decltype(stores),
                                  decltype(items), decltype(loot), decltype(gates), decltype(cast_events),
                                  decltype(go_targets), decltype(combat_text), decltype(lids), decltype(sheaths)>;

    // Whether the entity casts this spell now.
    [[nodiscard]] bool casts(engine::Entity unit, uint32_t spell) const {
        const auto c = casting.get(unit);
        return c && std::get<0>(*c).spell == spell;
    }
    [[nodiscard]] const quarnel_app::net::ObjectStore* store(engine::Entity unit) const {
        const auto s = stores.get(unit);
        return s ? &std::get<0>(*s) : nullptr;
    }
};

using Event = engine::In<SessionEvent>;

// Cast lifecycle.
void on_spell_start(Event e, Lifecycle life, Scene scene);
void on_cast_result(Event e, engine::World& world);
void on_spell_failed_other(Event e, Lifecycle life, Scene scene);
void on_spell_delayed(Event e, Lifecycle life);
void on_channel(Event e, Lifecycle life);
void on_cancel_auto_repeat(Event e, Lifecycle life, Scene scene);

// Spell book, learning and action buttons: net_book.hpp. Cooldowns, aura durations and modifiers:
// net_cooldowns.hpp.

// Spell go and chain targets.
void on_spell_go(Event e, Lifecycle life, Scene scene);
void on_spell_chain_targets(Event e, Lifecycle life, Scene scene);
// The hop entities of a chain: the GUIDs in order, leaving out the caster's own and those without
// an entity.
std::vector<engine::Entity> fill_chain_hops(const std::vector<uint64_t>& guids, uint64_t caster,
                                            const quarnel_app::net::GuidIndex& index);

// One registration of the table below: the kind, the handler's full name.
struct Registration {
    SessionEventKind kind;
    std::string_view name;
};
// The 21 registrations in their order.
const std::vector<Registration>& registrations();

// Registers the 21 handlers with the handler registry, in the order of `registrations`.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::spell::net

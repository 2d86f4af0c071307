// The player's aura list and the aura feed of every unit. Once per frame the feed reads the player's
// 48 aura slots, keeps a cache that gives each aura a stable place while the same spell stays in the
// same slot, joins the remaining time of the server's duration messages, and pushes the list and the
// tracking ability into the script host; the other units' feed runs in the same pass. "UNIT_AURA"
// ("player") and "PLAYER_AURAS_CHANGED" fire only when the visible list really changed (spell,
// stack count, cancelable bit or dispel type), never because a timer runs.
//
// Beside it the drain of the interface's cancel requests and the clean-up on leaving the world. The
// header brings every type the systems' parameters name, so that any schedule can take them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/game/ui_aura/durations.hpp"
#include "quarnel_app/interface/ui_aura/rules.hpp"
#include "quarnel_app/interface/ui_aura/units.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_aura {

// One aura of the player's list.
struct CachedAura {
    double seen_at = 0;  // real clock when this (slot, spell) pair was first seen
    uint32_t spell_id = 0;
    uint8_t slot = 0;
    uint8_t flags = 0;
    uint8_t level = 0;
    uint8_t applications = 0;
    bool operator==(const CachedAura&) const = default;
};

// The player's visible auras in arrival order; never two entries for one slot.
struct PlayerAuraCache {
    std::vector<CachedAura> auras;
};

// The part of one aura that counts as a visible change.
struct AuraProjection {
    uint32_t spell_id = 0;
    uint8_t applications = 0;
    bool cancelable = false;
    std::optional<std::string> dispel_type;
    bool operator==(const AuraProjection&) const = default;
};

// What the feed last pushed into one interpreter.
struct AuraFeedMemo {
    std::vector<AuraProjection> projection;
    units::UnitAuras units;
    bool tracking_present = false;
    uint32_t tracking_spell = 0;
    bool primed = false;
};

struct AuraFeedMemory {
    ui_script::VmMemo<AuraFeedMemo> memo;
    double last_trace = 0;  // real clock of the last periodic trace
};

// The sources of the other units' feed: the selection, the pet, the group, what the pointer hovers
// and the NPC of the open window.
struct AuraUnits {
    engine::Option<engine::Res<target::Selection>> selection;
    engine::Option<engine::Res<ui_pet::PetBar>> pets;
    engine::Option<engine::Res<ui_party::GroupState>> group;
    engine::Option<engine::Res<target::Hovered>> hovered;
    engine::Option<engine::Res<target::HoveredObject>> hovered_object;
    engine::Option<engine::Res<net::motion::facing::InteractNpc>> npc;
    using bundle = engine::Bundle<decltype(selection), decltype(pets), decltype(group), decltype(hovered),
                                  decltype(hovered_object), decltype(npc)>;
};

// The tables the feed reads beside the units.
struct AuraTables {
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::Option<engine::Res<target::relations::Factions>> factions;
    engine::Option<engine::Res<net::Reputations>> reputations;
    using bundle = engine::Bundle<decltype(spells), decltype(index), decltype(factions), decltype(reputations)>;
};

using AuraSelf = engine::Query<const net::ObjectStore&, const net::Guid&, engine::With<net::SelfPlayer>>;

// Keeps the cache in step with the shown slots: entries whose (slot, spell) pair stays keep their
// place and take the slot's new flags, level and stack count; new ones go to the end, seen now.
using ObjectFields = quarnel_protocol::messages::update_object::fields::ObjectFields;
using AuraSlot = quarnel_protocol::messages::update_object::fields::UnitAuraSlot;
void reconcile(PlayerAuraCache& cache, std::span<const AuraSlot> shown, double real_now);
// The tracking ability among the player's occupied slots: the highest slot whose spell tracks.
[[nodiscard]] std::optional<TrackingState> find_tracking(const SpellCatalog* catalog, std::span<const AuraSlot> full);

void feed_auras(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, AuraSelf self,
                AuraUnits units, engine::Query<const net::ObjectStore&> stores, AuraTables tables,
                engine::Option<engine::Res<AuraDurations>> durations, engine::ResMut<PlayerAuraCache> cache,
                engine::Option<engine::Res<engine::RealTime>> real, engine::ResMut<AuraFeedMemory> memory);

// Sends one CancelAura per queued cancel request, in queue order.
void drain_aura_cancels(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                        engine::Option<engine::ResMut<net::NetCommands>> commands);

// On leaving the world: the interface forgets every aura, the token table and the tracking ability;
// the cache and the duration stamps are emptied.
void end_session_aura_state(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                            engine::ResMut<PlayerAuraCache> cache, engine::Option<engine::ResMut<AuraDurations>> durations);

}  // namespace quarnel_app::ui_aura

// When to ask the server which nearby NPCs have quests: a hash of the player's quest-relevant state
// (level, death, flags, money, quest log, skills, equipment) mixed with the quest-progress counter
// decides when every giver is asked again; an NPC is asked on its own when it comes into view or its
// flags or faction change. Hostile NPCs lose their status and are never asked.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::net {
struct NetCommands;
struct Reputations;
}  // namespace quarnel_app::net
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_quest {
struct QuestGiver;
}
namespace quarnel_app::ui_taxi {
struct FlightMasterStatus;
}

namespace quarnel_app::quest_markers::query {

inline constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
inline constexpr uint64_t kFnvPrime = 0x100000001b3ull;
inline constexpr uint32_t kNpcQuestGiver = 0x2, kNpcFlightMaster = 0x8;
inline constexpr uint32_t kGameObjectQuestGiver = 0x4;

// One FNV-1a step over a whole 64-bit word.
constexpr uint64_t fnv1a_word(uint64_t h, uint64_t word) { return (h ^ word) * kFnvPrime; }

// The hash of the player's quest-relevant fields, in this order: level, dead (1 or 0), player
// flags, money, each filled quest-log slot ((state << 32) | quest), each filled skill slot
// ((value << 32) | skill) and each filled inventory slot's GUID.
uint64_t player_hash(const net::ObjectFields& player);

// What query_statuses keeps between runs.
struct QueryState {
    std::optional<uint32_t> faction;
    std::unordered_map<uint64_t, uint64_t> seen;  // GUID → NPC flags | faction template << 32
    uint64_t player_hash = 0;
    uint64_t last_key = 0;
    bool was_dead = false;
};

using SelfQuery = engine::Query<engine::Entity, const net::ObjectStore&, engine::With<net::SelfPlayer>>;
using OtherQuery = engine::Query<engine::Entity, const net::Guid&, const net::NetEntity&, const net::ObjectStore&,
                                 engine::Opt<const ui_taxi::FlightMasterStatus>, engine::Without<net::SelfPlayer>>;
using ChangedStores = engine::Query<engine::Entity, engine::Changed<net::ObjectStore>>;

void query_statuses(SelfQuery self, OtherQuery others, ChangedStores changed, engine::Res<net::GuidIndex> index,
                    engine::Option<engine::Res<target::relations::Factions>> factions,
                    engine::Res<net::Reputations> reputations, engine::ResMut<ui_quest::QuestGiver> givers,
                    engine::Option<engine::ResMut<net::NetCommands>> net_commands, engine::Commands commands,
                    engine::Local<QueryState> state);

}  // namespace quarnel_app::quest_markers::query

// Experience and levels, death and resurrection, the mirror-timer bars, world states, summons,
// area-trigger and server texts, instance notices, binding, stand state and the tutorial flags.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::progression {

// For a kill the base experience is sent on its own; otherwise it equals the experience.
struct XpGain { uint64_t victim = 0; uint32_t experience = 0, base_experience = 0; bool kill = false; };
// Level, health gain, five power gains by power type, five attribute gains.
struct LevelUpInfo { std::array<uint32_t, 12> values{}; };
// Unlike XpGain this carries no victim; the experience is tied to an area id instead.
struct ExplorationXp { uint32_t area = 0, experience = 0; };
// Times are in milliseconds and kind says which bar is meant. The default duration_ms is 0, so
// test it before dividing: 45000 remaining of 60000 gives a bar three quarters full. scale is
// signed because a bar can run down as well as fill up.
struct MirrorTimerStart {
    uint32_t kind = 0, remaining_ms = 0, duration_ms = 0;
    int32_t scale = 0;  // change per second
    bool paused = false;
    uint32_t spell_id = 0;
};
// Carries no times, only the kind and the new paused state, so the remaining time must come from
// what the receiver kept since the start.
struct MirrorTimerPause { uint32_t kind = 0; bool paused = false; };
struct MirrorTimerStop { uint32_t kind = 0; };
// Holds two map ids that can differ, so neither may stand in for the other.
struct CorpseLocation { uint32_t map = 0; Vector3d position; uint32_t corpse_map = 0; };
// An empty optional means no corpse was reported. Test it rather than the coordinates, because a
// map id of 0 or a position at the origin is also what a default record holds.
struct CorpseQuery { std::optional<CorpseLocation> corpse; };
struct CorpseReclaimDelay { uint32_t delay_ms = 0; };
struct SpiritHealerConfirm { uint64_t healer = 0; };
// The two flags are kept under neutral names and carry no meaning here beyond their order.
struct ResurrectRequest { uint64_t resurrector = 0; std::string name; bool first = false, second = false; };
// A vector of pairs, not a map, so the order is kept and a repeated id would not be merged.
struct InitWorldStates { uint32_t map = 0, zone = 0; std::vector<std::pair<uint32_t, uint32_t>> states; };
struct UpdateWorldState { uint32_t state = 0, value = 0; };
// The limit is in milliseconds, so 120000 is two minutes.
struct SummonRequest { uint64_t summoner = 0; uint32_t zone = 0, time_limit_ms = 0; };
struct AreaTriggerMessage { std::string text; };
struct RaidGroupOnly { uint32_t time = 0, reason = 0; };
// time has no unit in its name, unlike the _ms fields above, so do not mix them.
struct RaidInstanceMessage { uint32_t message_type = 0, map = 0, time = 0; };
struct TalentWipeConfirm { uint64_t trainer = 0; uint32_t cost = 0; };
struct PlayerBound { uint64_t binder = 0; uint32_t area = 0; };
struct StandStateUpdate { uint8_t state = 0; };
struct TutorialFlags { std::vector<uint8_t> bytes; };
struct ServerMessage { uint32_t message_id = 0; std::string text; };
struct DefenseMessage { uint32_t zone = 0; std::string text; };

// Each reader takes the cursor by reference and returns either the record or a parse error, so the
// result must be tested before the record is used.
ParseResult<TutorialFlags> read_tutorial_flags(wire::ReadCursor& c);
ParseResult<PlayerBound> read_player_bound(wire::ReadCursor& c);
ParseResult<ResurrectRequest> read_resurrect_request(wire::ReadCursor& c);
ParseResult<XpGain> read_xp_gain(wire::ReadCursor& c);
ParseResult<LevelUpInfo> read_level_up_info(wire::ReadCursor& c);
ParseResult<MirrorTimerStart> read_start_mirror_timer(wire::ReadCursor& c);
ParseResult<MirrorTimerPause> read_pause_mirror_timer(wire::ReadCursor& c);
ParseResult<MirrorTimerStop> read_stop_mirror_timer(wire::ReadCursor& c);
ParseResult<ExplorationXp> read_exploration_xp(wire::ReadCursor& c);
ParseResult<CorpseQuery> read_corpse_query_response(wire::ReadCursor& c);
ParseResult<SpiritHealerConfirm> read_spirit_healer_confirm(wire::ReadCursor& c);
ParseResult<CorpseReclaimDelay> read_corpse_reclaim_delay(wire::ReadCursor& c);
ParseResult<RaidGroupOnly> read_raid_group_only(wire::ReadCursor& c);
ParseResult<ServerMessage> read_server_message(wire::ReadCursor& c);
ParseResult<StandStateUpdate> read_stand_state_update(wire::ReadCursor& c);
ParseResult<TalentWipeConfirm> read_talent_wipe_confirm(wire::ReadCursor& c);
ParseResult<SummonRequest> read_summon_request(wire::ReadCursor& c);
ParseResult<AreaTriggerMessage> read_area_trigger_message(wire::ReadCursor& c);
ParseResult<InitWorldStates> read_init_world_states(wire::ReadCursor& c);
ParseResult<UpdateWorldState> read_update_world_state(wire::ReadCursor& c);
ParseResult<RaidInstanceMessage> read_raid_instance_message(wire::ReadCursor& c);
ParseResult<DefenseMessage> read_defense_message(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::progression

// The records of the server messages whose bodies the dispatch reads itself (authentication,
// character list, world entry, movement toggles, queries, small notices). The session events carry
// the same records, so their field names are the event payloads' too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages {

struct AuthChallenge { uint32_t seed = 0; };
// The optionals tell a value that was not supplied from one that is 0. A queue position of 0 and
// no position at all are different states, so test for presence before reading either.
struct AuthResponse {
    uint8_t result = 0;
    std::optional<uint32_t> billing_rested;
    std::optional<uint32_t> queue_position;
};

struct CharCreate { uint8_t result = 0; };
struct CharDelete { uint8_t result = 0; };
struct CharacterLoginFailed { uint8_t result = 0; };
struct LogoutResponse { uint32_t reason = 0; bool instant = false; };
// Unsigned 32-bit seconds since 1970, which lasts until 2106; storing it in a signed 32-bit type
// would cut that to 2038.
struct QueryTimeResponse { uint32_t unix_time = 0; };
struct Pong { uint32_t sequence = 0; };
struct LoginSetTimeSpeed { uint32_t day_number = 0; uint8_t hour = 0; uint8_t minute = 0; float speed = 0; };

// SMSG_NEW_WORLD and SMSG_LOGIN_VERIFY_WORLD.
struct WorldLocation { uint32_t map = 0; Vector3d position; float orientation = 0; };
// Both transport values are present together or not at all, so code need not handle half a pair.
struct TransferPending { uint32_t map = 0; std::optional<std::pair<uint32_t, uint32_t>> transport; };
struct TransferAborted { uint8_t reason = 0; };
// Declares position before map, the reverse of WorldLocation, so positional initialisers cannot be
// copied from one to the other.
struct BindPointUpdate { Vector3d position; uint32_t map = 0; uint32_t area = 0; };
struct TriggerCinematic { uint32_t cinematic = 0; };
struct ZoneUnderAttack { uint32_t area = 0; };
struct Weather { uint32_t weather_type = 0; float intensity = 0; uint32_t sound = 0; bool flag = false; };
struct PlaySound { uint32_t sound = 0; };
struct PlayMusic { uint32_t sound = 0; };
struct PlayObjectSound { uint32_t sound = 0; uint64_t guid = 0; };

struct MoveTeleportAck { uint64_t guid = 0; uint32_t counter = 0; movement::MovementInfo movement; };
// The direction is given as a cosine and sine, not an angle, so no trigonometry is needed: a
// horizontal speed of 10 with cos 0.6 and sin 0.8 splits into 6 and 8. vertical_speed is separate.
struct MoveKnockBack {
    uint64_t guid = 0;
    uint32_t counter = 0;
    float cos = 0, sin = 0, horizontal_speed = 0, vertical_speed = 0;
};
struct ClientControlUpdate { uint64_t guid = 0; bool allow = false; };
struct DestroyObject { uint64_t guid = 0; };

// Values run on from 0, so Swim is 5. Inserting an enumerator in the middle would renumber the
// ones after it.
enum class MoveToggleKind : uint8_t { Root = 0, WaterWalk, FeatherFall, Hover, WalkMode, Swim };
// One record covers six kinds of toggle in both directions, with on telling whether the state
// starts or ends. A default record therefore reads as Root being switched off.
struct MoveToggle { uint64_t guid = 0; uint32_t counter = 0; MoveToggleKind kind = MoveToggleKind::Root; bool on = false; };
// The same toggle without a counter, so there is no sequence value here to echo or compare.
struct SplineMoveToggle { uint64_t guid = 0; MoveToggleKind kind = MoveToggleKind::Root; bool on = false; };

struct NameQueryResponse {
    uint64_t guid = 0;
    std::string name;
    // The underscore is needed because class is a C++ keyword.
    uint32_t race = 0, gender = 0, class_ = 0;
};
struct PetNameQueryResponse { uint32_t pet_number = 0; std::string name; };
// Only name is optional, so it is the field to test for a missing answer; the others would show
// their zero defaults and look like real values.
struct CreatureQueryResponse {
    uint32_t entry = 0;
    std::optional<std::string> name;
    std::string subname;
    uint32_t type_flags = 0, creature_type = 0, family = 0, rank = 0, display_id = 0;
    bool civilian = false, racial_leader = false;
};

struct Emote { uint32_t emote = 0; uint64_t guid = 0; };
struct TextEmote { uint64_t guid = 0; uint32_t text_emote = 0; std::string name; };
// Holds no faction id, so an entry can be told apart only by its index in InitializeFactions; do
// not sort or filter that vector. standing is unsigned, so a sender's -100 would appear as
// 4294967196.
struct FactionInit { uint8_t flags = 0; uint32_t standing = 0; };
struct InitializeFactions { std::vector<FactionInit> factions; };
struct SetFactionVisible { uint32_t faction = 0; };
// Names its faction explicitly, unlike FactionInit, so these entries can come in any order and
// cover just a few factions.
struct FactionStanding { uint32_t faction = 0; uint32_t standing = 0; };
struct SetFactionStanding { std::vector<FactionStanding> standings; };
// subclass_mask is a bit set: 0x5 has bits 0 and 2 set. It belongs to the one item_class beside
// it.
struct SetProficiency { uint8_t item_class = 0; uint32_t subclass_mask = 0; };

enum class AttackSwingError : uint8_t { NotInRange = 0, BadFacing, DeadOrUnattackable };
// Returns views of string literals, so the text outlives the call and needs no copy.
std::string_view to_string(AttackSwingError e);

struct SpellFailedOther { uint64_t guid = 0; uint32_t spell = 0; };
// spell comes first here but second in SpellFailedOther, so positional initialisers are not
// interchangeable.
struct ClearCooldown { uint32_t spell = 0; uint64_t guid = 0; };
struct PlaySpellVisual { uint64_t guid = 0; uint32_t visual_kit = 0; };
struct PetMode { uint64_t guid = 0; uint32_t mode = 0; };
struct PetActionFeedback { uint8_t feedback = 0; };
struct PetUnlearnConfirm { uint64_t guid = 0; uint32_t cost = 0; };
struct PetActionSound { uint64_t guid = 0; uint32_t sound = 0; };

struct LootRemoved { uint8_t slot = 0; };
struct MountResult { uint32_t result = 0; bool mount = false; };
struct MountSpecialAnim { uint64_t guid = 0; };
struct OpenContainer { uint64_t guid = 0; };
struct BinderConfirm { uint64_t guid = 0; };
struct InvalidatePlayer { uint64_t guid = 0; };

// status is a raw code with no enum behind it, so the receiver must allow for values it does not
// know.
struct QuestGiverStatus { uint64_t guid = 0; uint32_t status = 0; };
struct QuestGiverQuestFailed { uint32_t quest = 0; uint32_t reason = 0; };
struct QuestUpdateFailed { uint32_t quest = 0; };
struct QuestUpdateFailedTimer { uint32_t quest = 0; };
struct QuestUpdateComplete { uint32_t quest = 0; };
struct TurnInPetitionResults { uint32_t result = 0; };

struct GroupDecline { std::string name; };
struct GroupSetLeader { std::string name; };
struct ChatPlayerNotFound { std::string name; };
struct GmTicketCreate { uint32_t result = 0; };
struct GmTicketUpdateText { uint32_t result = 0; };
struct GmTicketDeleteTicket { uint32_t result = 0; };
struct GmTicketStatusUpdate { uint32_t status = 0; };
struct QueryNextMailTime { uint32_t value = 0; };
// Kind 0 queue complete, 1 in progress (nothing carried), 2 member added (guid), 3 join failed (reason).
struct MeetingStoneNotice { uint8_t kind = 0; uint64_t guid = 0; uint8_t reason = 0; };

// time carries no unit in its name, so do not assume the milliseconds used by _ms fields
// elsewhere.
struct AreaSpiritHealerTime { uint64_t guid = 0; uint32_t time = 0; };
struct GroupJoinedBattleground { uint32_t value = 0; };
// One record for both directions: joined is true when a player enters and false when one leaves.
struct BattlegroundPlayer { uint64_t guid = 0; bool joined = false; };
struct InstanceSaveCreated { uint32_t value = 0; };
struct InstanceReset { uint32_t map = 0; };
// Declares reason before map; both are uint32_t, so swapping them in a positional initialiser
// would compile without complaint.
struct InstanceResetFailed { uint32_t reason = 0; uint32_t map = 0; };
struct UpdateLastInstance { uint32_t map = 0; };
struct UpdateInstanceOwnership { uint32_t value = 0; };

}  // namespace quarnel_protocol::messages

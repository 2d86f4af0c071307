// The session's milestones as per-frame messages for the login, character and interface modules:
// each login-side message carries its event's payload unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/movement.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::net {

struct LoginStageMessage {
    quarnel_protocol::events::LoginStage stage;
};
struct RealmListMessage {
    quarnel_protocol::events::RealmList list;
};
struct LoginQueuedMessage {
    quarnel_protocol::events::LoginQueued queued;
};
struct LoginFailedMessage {
    quarnel_protocol::events::LoginFailed failed;
};
struct CharActionResultMessage {
    quarnel_protocol::events::CharActionResult result;
};
struct CharacterLoginFailedMessage {
    uint8_t result = 0;
};
struct CinematicTriggeredMessage {
    uint32_t cinematic = 0;
};
struct CharListMessage {
    quarnel_protocol::events::CharacterList list;
};
struct LoggedOutMessage {};

// A world login completed.
struct EnteredWorldMessage {
    std::optional<std::vector<uint8_t>> tutorial_flags;
    uint32_t billing_rested = 0;
};

struct DisconnectedMessage {
    std::string reason;
    bool error = false;
    bool show_dialog = false;
    // The dialog shows only after an error, and never in unattended, capture or rig runs.
    static DisconnectedMessage make(std::string reason, bool error);
};

}  // namespace quarnel_app::net

namespace quarnel_app::net {

// A teleport of the player's own mover.
struct TeleportMessage {
    uint64_t guid = 0;
    uint32_t counter = 0;
    float x = 0, y = 0, z = 0;
    float orientation = 0;
};
// A knock-back of the player's own mover, as the server sent it.
struct KnockBackMessage {
    quarnel_protocol::messages::MoveKnockBack knock;
};
// Whether the client now controls the mover of a GUID.
struct ClientControlMessage {
    uint64_t guid = 0;
    uint8_t allow = 0;
};
// A far teleport arrived: the transport entry of the announced transfer, the destination and the
// event's new-world flag.
struct WorldportMessage {
    std::optional<uint32_t> transport;
    uint32_t map = 0;
    float x = 0, y = 0, z = 0;
    float orientation = 0;
    uint8_t flag = 0;
};

}  // namespace quarnel_app::net

namespace quarnel_app::net {

// Messages that other modules' handlers write from their events, payloads as the server sent them.
// A forced movement mode switched on or off for a mover.
struct MoveModeMessage {
    uint64_t guid = 0;
    uint32_t counter = 0;
    quarnel_protocol::messages::movement::MoveMode mode = quarnel_protocol::messages::movement::MoveMode::Root;
    bool applied = false;
};
// A sound the server asks for (PlaySound, PlayMusic, PlayObjectSound), with the object it belongs to.
enum class ServerSoundKind : uint8_t { PlaySound, PlayMusic, PlayObjectSound };
struct ServerSoundMessage {
    std::optional<engine::Entity> entity;
    uint32_t sound = 0;
    ServerSoundKind kind = ServerSoundKind::PlaySound;
};
// An emote or a text emote of a unit: `emote` holds the (text-)emote id and the performer's GUID;
// `entity` is the performer when it was known as the event arrived. A text emote also carries the
// name text the server sent with it, which its chat line shows.
struct EmoteMessage {
    quarnel_protocol::messages::Emote emote;
    uint8_t kind = 1;  // 0 text emote, 1 emote
    std::optional<engine::Entity> entity;
};
// A creature's reaction to the player, found as it arrived: the aggro reaction (the server's kind 2),
// or the alert (kind 0) when `aggro` is false.
struct AiReactionMessage {
    engine::Entity entity;
    bool aggro = false;
};
// A pet's voice cue: the talking unit, found as the cue arrived, and the pet action (0 an order, 1 an
// attack).
struct PetTalkMessage {
    engine::Entity entity;
    uint32_t action = 0;
};
// A pet's dismissal sound: the creature model id and where it is heard, in engine coordinates.
struct PetDismissSoundMessage {
    uint32_t model = 0;
    float x = 0, y = 0, z = 0;
};
struct ServerSaidMessage {
    quarnel_protocol::messages::progression::ServerMessage said;
};

}  // namespace quarnel_app::net

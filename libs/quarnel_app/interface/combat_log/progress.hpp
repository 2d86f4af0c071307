// The chat log's entries of the player's progress: experience gained (with "XP: " and the total over
// the player), a new level's gains, and an area explored with the race's stinger.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"

namespace quarnel_protocol::messages::progression {
struct XpGain;
struct LevelUpInfo;
}  // namespace quarnel_protocol::messages::progression
namespace quarnel_app::net {
struct GuidIndex;
struct ServerSoundMessage;
}  // namespace quarnel_app::net
namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::sound::zone {
struct ExplorationSounds;
}
namespace quarnel_app::combat_text {
struct CombatTextSpawn;
}
namespace quarnel_app::ui_chat::combat {
class Stores;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::combat_log::text {

namespace msg = quarnel_protocol::messages;

// Experience: "XP: " and the total over the player, and the experience entry of the chat log.
void xp_gain(const msg::progression::XpGain& m, const net::GuidIndex& index, std::optional<uint64_t> self,
             engine::MessageWriter<combat_text::CombatTextSpawn>& spawns, ui_chat::feed::ChatLog& chat);

// A new level: its gains on the chat log, flagged 1 above level 9.
void level_up(const msg::progression::LevelUpInfo& m, ui_chat::feed::ChatLog& chat);

// An area explored: the race's stinger, then the discovery's log line and chat entry when the area
// table names the area, else a warning.
void exploration_xp(uint32_t area, uint32_t experience, const area::AreaTableRes* areas,
                    const sound::zone::ExplorationSounds* sounds, const net::GuidIndex& index,
                    std::optional<uint64_t> self, const ui_chat::combat::Stores& stores,
                    engine::MessageWriter<net::ServerSoundMessage>& played, ui_chat::feed::ChatLog& chat);

}  // namespace quarnel_app::combat_log::text

// The `$` tokens of gossip, quest, item, mail and creature texts, filled in for the reader: names,
// race and class, words chosen by gender, line breaks and world-state values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ecs/query.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::npc_text {

struct TextSubject {
    std::string name;
    uint8_t race = 0;
    uint8_t class_ = 0;
    uint8_t gender = 0;  // 0 male, 1 female, 2 none
};

std::string_view race_name(uint8_t race);
std::string_view class_name(uint8_t class_id);

struct Expanded {
    std::string text;
    bool complete = true;  // every `$` was consumed by a token
};

Expanded substitute_checked(std::string_view text, const world_state::WorldStates& states,
                            const TextSubject* subject);
inline std::string substitute(std::string_view text, const world_state::WorldStates& states,
                              const TextSubject* subject) {
    return substitute_checked(text, states, subject).text;
}

// The local player, once its name is known.
std::optional<TextSubject> player_identity(engine::Query<const net::ObjectStore&, const net::Guid&,
                                                         engine::With<net::SelfPlayer>>& self,
                                           const names::NameCache& names, net::NetCommands* commands);
// Any unit by GUID, once its name is known.
std::optional<TextSubject> subject_for_guid(uint64_t guid, const net::GuidIndex& index,
                                            const engine::Query<const net::ObjectStore&>& stores,
                                            const names::NameCache& names, net::NetCommands* commands);

}  // namespace quarnel_app::npc_text

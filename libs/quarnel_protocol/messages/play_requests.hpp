// Bodies of the client messages of the action bar, game objects, reputation, battlegrounds, talents,
// area triggers, meeting stones, pets and honour.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "quarnel_protocol/messages/body.hpp"

namespace quarnel_protocol::messages {

using body::BodyResult;
using body::Bytes;

namespace action_bar {
Bytes set_action_button(uint8_t button, uint32_t packed_action);
Bytes set_actionbar_toggles(uint8_t toggles);
}  // namespace action_bar

namespace gameobject {
Bytes gameobj_use(uint64_t guid);
Bytes gameobject_query(uint32_t entry, uint64_t guid);
}  // namespace gameobject

namespace page_text {
Bytes page_text_query(uint32_t page_id, uint64_t guid);
}  // namespace page_text

namespace reputation {
Bytes set_faction_at_war(uint32_t list_id, bool at_war);
Bytes set_watched_faction(int32_t list_id);
}  // namespace reputation

namespace battlefield {
Bytes battlefield_join(uint32_t map_id, uint32_t instance_id, bool as_group);
Bytes battlefield_list(uint32_t map_id);
Bytes battlefield_port(uint32_t map_id, bool accept);
Bytes battlemaster_join(uint64_t battlemaster, uint32_t map_id, uint32_t instance_id, bool as_group);
}  // namespace battlefield

namespace progression {
Bytes learn_talent(uint32_t talent_id, uint32_t rank);
Bytes talent_wipe_confirm(uint64_t trainer);
}  // namespace progression

namespace area_trigger {
Bytes area_trigger(uint32_t trigger_id);
}  // namespace area_trigger

namespace meeting_stone {
Bytes meeting_stone_join(uint64_t stone);
}  // namespace meeting_stone

namespace pet {
Bytes pet_action(uint64_t pet, uint32_t packed_action, uint64_t target);
BodyResult pet_rename(uint64_t pet, std::string_view name);
// The pet GUID, then each (pet-bar slot, packed action) pair; no count (the body length gives it).
Bytes pet_set_action(uint64_t pet, std::span<const std::pair<uint32_t, uint32_t>> entries);
Bytes pet_cancel_aura(uint64_t pet, uint32_t spell_id);
Bytes pet_spell_autocast(uint64_t pet, uint32_t spell_id, bool enabled);
}  // namespace pet

namespace pvp {
Bytes inspect_honor_stats(uint64_t player);
}  // namespace pvp

}  // namespace quarnel_protocol::messages

// What the dress-up model shows: the worn items merged with the try-ons, the hidden helm and cloak,
// one or two weapons that fit together or a ranged weapon alone, and the player's appearance.
#pragma once

#include <optional>

#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/interface/ui_dressup/room.hpp"

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::ui_guild {
struct GuildState;
}

namespace quarnel_app::ui_dressup {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// The slots the model shows before the weapons are paired: a try-on, else (unless undressed or
// hidden) the worn item whose template is known; neck, fingers and trinkets stay empty. Without the
// template cache no worn item shows.
portrait::dressup::EquipSlots shown_slots(const DressUpRoom& room, const ObjectFields& player,
                                          const items::Items* items, net::NetCommands* commands);

// Pairs the weapons of `shown` with the tried-on ones in the order they resolved: a pair that does
// not fit leaves only the later weapon; a ranged weapon ends in slot 17, the hands in 15 and 16.
void place_weapons(const DressUpRoom& room, portrait::dressup::EquipSlots& shown);

// The whole scene, or none while the room is closed or the player's display, race or gender is not
// known.
std::optional<portrait::dressup::DressUpLook> dressup_scene(const DressUpRoom& room, const ObjectFields* player,
                                                            std::optional<uint32_t> display, const items::Items* items,
                                                            const ui_guild::GuildState* guilds,
                                                            net::NetCommands* commands);

}  // namespace quarnel_app::ui_dressup

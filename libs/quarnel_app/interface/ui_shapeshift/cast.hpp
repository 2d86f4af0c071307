// A press of a stance bar button: the button's spell is cast, or, when its form or toggled aura is
// already on, the aura is cancelled instead, except for a form that pressing again does not leave.
#pragma once

#include <cstdint>

#include "engine/ecs/fwd.hpp"

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_formats::spells::forms {
struct ShapeshiftForm;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}

namespace quarnel_app::ui_shapeshift {

enum class FormPress : uint8_t { Cast, Cancel, Nothing };

// What a press does. `spell` is the spell's row (null when the table lacks it, or there is no table),
// `form_row` the shapeshift-form row of the player's form (null when there is none), `player` the
// player's update fields (null without a player object, whose form then reads 0).
[[nodiscard]] FormPress form_press(uint32_t spell_id, const quarnel_formats::spells::SpellDisplay* spell,
                                   uint8_t player_form, const quarnel_formats::spells::forms::ShapeshiftForm* form_row,
                                   const quarnel_protocol::messages::update_object::fields::ObjectFields* player);

// The press of the button whose spell is `spell`: cancels the aura with the server, or casts the
// spell through the cast ladder at the targeting context, with no pre-bound target, item or book
// origin.
void cast_form(engine::World& world, uint32_t spell);

}  // namespace quarnel_app::ui_shapeshift

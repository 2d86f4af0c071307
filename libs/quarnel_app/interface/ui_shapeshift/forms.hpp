// The rules of the stance bar's buttons: which known spells belong on the bar (forms, stances and
// toggled auras) and in which order, whether a button's form or aura is on, the icon it shows, and
// how a rebuilt bar differs from what the interface was last told.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/shapeshift/state.hpp"

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::ui_shapeshift {

using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_ui::script::shapeshift::ShapeshiftFormView;

// AttributesEx2 0x2: never on the stance bar.
inline constexpr uint32_t kKeptOffBar = 0x2;
// AttributesEx2 0x10: on the stance bar without being a form.
inline constexpr uint32_t kOnBar = 0x10;
// Flags of a shapeshift form's row: 0x2, pressing the form again does not leave it.
inline constexpr uint32_t kFormStays = 0x2;

// The spell belongs on the bar: not kept off it, and either marked for it or taking a form.
[[nodiscard]] bool on_stance_bar(const SpellDisplay& spell);
// The bar's spells among the known ones, ordered by (stance-bar order, spell id), a negative order
// sorting after every other; known spells the table lacks are left out.
[[nodiscard]] std::vector<uint32_t> bar_spells(const std::set<uint32_t>& known, const ui_action::Spells& spells);

// A spell taking a form other than 0 is on exactly in that form; otherwise a toggle (a spell with an
// active icon) is on while its aura is on the player; anything else never is.
[[nodiscard]] bool form_active(uint32_t spell_id, const SpellDisplay& spell, uint8_t player_form,
                               const ObjectFields* player);
// The active icon of an active button that has one, else the spell's icon.
[[nodiscard]] std::optional<std::string> form_texture(const SpellDisplay& spell, bool active);

// How a rebuilt bar differs from the last one pushed.
enum class FormsEdge : uint8_t {
    Unchanged,  // equal: nothing to push
    List,       // another number of buttons, or another spell on some button
    Usable,     // the same spells, some usable flag differs
    Silent,     // the same spells and usable flags; a name, icon, cooldown or active flag differs
};
[[nodiscard]] FormsEdge forms_edge(const std::vector<ShapeshiftFormView>& before,
                                   const std::vector<ShapeshiftFormView>& after);
[[nodiscard]] std::string_view edge_name(FormsEdge edge);

}  // namespace quarnel_app::ui_shapeshift

// SpellShapeshiftForm.dbc: name, icon, bonus bar and flags of each shapeshift form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_formats/spells/display.hpp"
#include "quarnel_formats/table.hpp"

namespace quarnel_formats::spells::forms {

struct ShapeshiftForm {
    std::string name;
    std::optional<std::string> icon;
    uint32_t bonus_bar = 0;
    uint32_t flags = 0;  // bit 0x1: the form counts as no form for casting
    uint32_t creature_type = 0;
    bool operator==(const ShapeshiftForm&) const = default;
};

using ShapeshiftForms = table::IdMap<ShapeshiftForm>;

table::Schema spell_shapeshift_form_schema();
ShapeshiftForms forms_from(const table::RecordSet& set, const IconMap& icons);
engine::Result<ShapeshiftForms> load_shapeshift_forms(const chain::Chain& chain);

}  // namespace quarnel_formats::spells::forms

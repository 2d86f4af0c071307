/*
 * Loads the shapeshift forms and resolves each form's icon id to an icon string. The form table is
 * loaded first and the icon map second; either failure ends the load with that error, and
 * forms_from joins the two.
 */
#include "quarnel_formats/spells/forms.hpp"

namespace quarnel_formats::spells::forms {

table::Schema spell_shapeshift_form_schema() {
    table::Schema s("SpellShapeshiftForm");
    s.add_field("F0", table::FieldType::U32).add_field("F1", table::FieldType::U32);
    s.add_field("Name", table::FieldType::String);
    // Columns from 3 on get placeholder names; forms_from still reads 11, 12 and 13 among them by
    // number.
    table::add_placeholders(s, 3, 14);
    return s;
}

ShapeshiftForms forms_from(const table::RecordSet& set, const IconMap& icons) {
    ShapeshiftForms out;
    out.reserve(set.size());
    for (const auto r : set.records()) {
        auto id = table::id_of(r);
        if (!id) continue;
        ShapeshiftForm f;
        f.name = dbc::str_at(set, r, 2).value_or(std::string());
        const uint32_t icon = table::u32(r, 13);
        // Icon id 0 means none. An id missing from the map also leaves the icon absent, and the
        // form is kept.
        if (icon != 0) {
            if (auto it = icons.find(icon); it != icons.end()) f.icon = it->second;
        }
        f.bonus_bar = table::u32(r, 1);
        f.flags = table::u32(r, 11);
        f.creature_type = table::u32(r, 12);
        out.insert(*id, std::move(f));
    }
    return out;
}

engine::Result<ShapeshiftForms> load_shapeshift_forms(const chain::Chain& chain) {
    auto set = table::load(chain, "DBFilesClient\\SpellShapeshiftForm.dbc", "reading SpellShapeshiftForm.dbc",
                           spell_shapeshift_form_schema(), "SpellShapeshiftForm.dbc");
    if (!set) return std::unexpected(std::move(set.error()));
    auto icons = dbc::load_spell_icon_map(chain);
    if (!icons) return std::unexpected(std::move(icons.error()));
    return forms_from(*set, *icons);
}

}  // namespace quarnel_formats::spells::forms

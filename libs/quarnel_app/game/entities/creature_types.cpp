/*
 * Finds a unit's creature type by asking several sources in turn and stopping at the first that
 * answers. CreatureTypeSources::over wraps the optional tables, and of reads the unit's fields
 * against them.
 */
#include "quarnel_app/game/entities/creature_types.hpp"

namespace quarnel_app::entities::creature_types {

CreatureTypeSources CreatureTypeSources::over(
    const query_cache::QueryCache<uint32_t, names::CreatureRecord>* creatures,
    const quarnel_formats::spells::forms::ShapeshiftForms* forms) {
    CreatureTypeSources sources{creatures, {}};
    // The function keeps the bare pointer, so the form table must outlive the sources built here.
    if (forms)
        sources.form_type = [forms](uint8_t form) -> std::optional<uint32_t> {
            if (const auto* row = forms->get(form)) return row->creature_type;
            return std::nullopt;
        };
    return sources;
}

uint32_t CreatureTypeSources::of(const quarnel_protocol::messages::update_object::fields::ObjectFields& fields) const {
    // A form whose type is 0 does not answer, and the search goes on to the creature record.
    if (form_type)
        if (auto t = form_type(fields.unit_shapeshift_form()); t && *t > 0) return *t;
    // A record that is found ends the search, even when its type is 0.
    if (creatures)
        if (auto entry = fields.object_entry())
            // A record still waiting for its answer (or answered with nothing) is no record.
            if (const auto* record = creatures->get(*entry)) return record->creature_type;
    if (auto bytes = fields.unit_bytes_0()) {
        // The race is the lowest byte: 0x0104 gives race 4, hence Humanoid.
        const uint8_t race = uint8_t(*bytes & 0xFF);
        if (race >= 1 && race <= 9) return kHumanoid;
    }
    return 0;
}

}  // namespace quarnel_app::entities::creature_types

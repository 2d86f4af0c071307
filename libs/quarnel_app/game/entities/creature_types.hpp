// The creature type of a unit (a CreatureType.dbc id, 0 for none) for tracking, spell target gates
// and the interface's unit snapshot: a shapeshift form's own type first, then the server's creature
// record, then the rule that every playable race is Humanoid.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_formats/spells/forms.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::entities::creature_types {

inline constexpr uint32_t kHumanoid = 7;

// What a caller can offer; either source may be missing.
struct CreatureTypeSources {
    const query_cache::QueryCache<uint32_t, names::CreatureRecord>* creatures = nullptr;
    // Shapeshift form id → creature type; empty when the caller has no form table.
    std::function<std::optional<uint32_t>(uint8_t form)> form_type;

    // The sources over the creature records and a shapeshift form table, each optional.
    static CreatureTypeSources over(const query_cache::QueryCache<uint32_t, names::CreatureRecord>* creatures,
                                    const quarnel_formats::spells::forms::ShapeshiftForms* forms);

    [[nodiscard]] uint32_t of(const quarnel_protocol::messages::update_object::fields::ObjectFields& fields) const;
};

}  // namespace quarnel_app::entities::creature_types

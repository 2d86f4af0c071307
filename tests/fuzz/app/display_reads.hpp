// How the entity display reads one object's replicated fields, for the fuzz targets that fill
// stores from hostile bytes: the corpse's bones or display, the dead character's look, the native
// display behind a morph, the creature type and the character look the dressing resolves.
#pragma once

#include <optional>

#include "quarnel_app/game/dressing/char_skin.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/creature_types.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_fuzz {

inline void read_like_the_display(const quarnel_app::net::NetEntity& body, const quarnel_app::net::ObjectStore& store) {
    using namespace quarnel_app;
    const net::ObjectFields& f = store.fields;
    // Every slot of a mask word has its value, so no accessor reads past the store.
    if (f.values.size() != f.mask.size() * 32) __builtin_trap();
    (void)entities::corpse::corpse_model(body, &f);
    (void)entities::corpse::corpse_char_look(&f);
    (void)entities::collision_height::prism_display_id(&f, body.display);
    entities::creature_types::CreatureTypeSources types;
    types.form_type = [](uint8_t form) { return std::optional<uint32_t>(form); };
    (void)types.of(f);
    (void)dressing::resolve_char_look(body, nullptr, &store);
}

}  // namespace quarnel_fuzz

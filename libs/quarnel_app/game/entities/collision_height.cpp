#include "quarnel_app/game/entities/collision_height.hpp"

#include <cmath>
#include <limits>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::entities::collision_height {

std::optional<uint32_t> prism_display_id(const quarnel_protocol::messages::update_object::fields::ObjectFields* fields,
                                         std::optional<uint32_t> fallback) {
    if (fields)
        if (auto native = fields->unit_native_displayid(); native && int32_t(*native) > 0) return native;
    return fallback;
}

float collision_height_for(const quarnel_formats::creatures::CreatureCatalog* catalog, std::optional<uint32_t> display,
                           float scale) {
    float h = kDefaultHeight;
    // A table value that is not finite (a damaged or hostile row) is ignored like a missing one.
    if (catalog && display)
        if (auto c = catalog->collision_height(*display); c && std::isfinite(*c) && *c > 0.0f) h = *c;
    float s = std::isfinite(scale) ? scale : 1.0f;
    if (catalog && display)
        if (auto d = catalog->display_scale(*display); d && std::isfinite(*d)) s = std::fmax(s, *d);
    // The smallest positive normal float keeps a zero or negative scale from giving a zero or
    // negative height; the largest finite float keeps a huge product finite.
    const float out = std::fmax(s, std::numeric_limits<float>::min()) * h;
    return std::isfinite(out) ? out : std::numeric_limits<float>::max();
}

void stamp_collision_heights(engine::World& world) {
    const auto* creatures = world.res<Creatures>();
    const auto* catalog = creatures ? &creatures->catalog : nullptr;
    std::vector<std::pair<engine::Entity, float>> stamps;
    for (auto [e, ne, store] : world.query<engine::Entity, const net::NetEntity&, engine::Opt<const net::ObjectStore>,
                                           engine::Without<CollisionHeight>>()) {
        const auto display = prism_display_id(store ? &store->fields : nullptr, ne.display);
        stamps.emplace_back(e, collision_height_for(catalog, display, ne.scale));
    }
    for (auto [e, h] : stamps) world.insert(e, CollisionHeight{h});
}

}  // namespace quarnel_app::entities::collision_height

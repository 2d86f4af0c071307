// Pick rays against the statics the last culling left visible: the pass's parts have no entities,
// so the world picking asks the store through its extra source.
#pragma once

#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_world::static_gx {

using PickHits = std::vector<std::pair<wmo_portal::pick::SharedObject, wmo_portal::pick::RayHit>>;

void cast_static(const StaticGx& gx, const wmo_portal::pick::Ray& ray, bool all, PickHits& hits);

// Reads the store resource it was made for; the resource outlives the source (both live for the app).
struct StaticGxPick final : wmo_portal::pick::PickSource {
    const StaticGx* gx = nullptr;
    explicit StaticGxPick(const StaticGx* store) : gx(store) {}
    void cast_objects(const wmo_portal::pick::Ray& ray, bool all, PickHits& out) const override {
        if (gx) cast_static(*gx, ray, all, out);
    }
};

}  // namespace quarnel_world::static_gx

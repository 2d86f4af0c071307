// The shared tile records' own behaviour: the exact light-key comparison of the light pool and the
// retirement of a tile (its table slots back, its scene gone).
#include "quarnel_app/game/ui_models/tiles.hpp"

#include <cmath>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/mat_anim_table.hpp"

namespace quarnel_app::ui_models {

namespace {

bool same_floats(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    // By value: a NaN never matches, 0 and -0 do.
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

}  // namespace

bool TileLightKey::matches(const TileLightKey& other) const {
    if (fog.has_value() != other.fog.has_value()) return false;
    // A fog's own on/off flag is not part of the key: present means fogged.
    if (fog && (fog->color != other.fog->color || fog->near != other.fog->near || fog->far != other.fog->far)) return false;
    const ModelLight& a = light;
    const ModelLight& b = other.light;
    return a.enabled == b.enabled && a.omni == b.omni && same_floats(a.vector, b.vector) && same_floats(a.ambient, b.ambient) &&
           same_floats(a.diffuse, b.diffuse);
}

bool TileLightKey::has_nan() const {
    const auto any_nan = [](const std::array<float, 3>& v) {
        return std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]);
    };
    if (fog && (std::isnan(fog->near) || std::isnan(fog->far))) return true;
    return any_nan(light.vector) || any_nan(light.ambient) || any_nan(light.diffuse);
}

TileLightKey default_tile_light_key() {
    TileLightKey key;
    key.light.enabled = false;
    key.light.omni = true;
    key.light.vector = {0, 0, 0};
    key.light.ambient = {1, 1, 1};
    key.light.diffuse = {1, 1, 1};
    return key;
}

void Tile::retire(engine::Commands& commands, quarnel_world::mat_anim_table::MatAnimTable& table) && {
    for (const std::shared_ptr<UvPart>& part : uv_parts) {
        if (!part) continue;
        if (part->trans_slot) table.free(*part->trans_slot);
        if (part->affine_slot) table.free(*part->affine_slot);
    }
    if (clip_slot) table.free(*clip_slot);
    auto root_commands = commands.entity(root);
    engine::despawn_recursive(root_commands);
    // What the tile held goes with it: its part records, the model handle and the lists.
    Tile gone = std::move(*this);
    (void)gone;
}

}  // namespace quarnel_app::ui_models

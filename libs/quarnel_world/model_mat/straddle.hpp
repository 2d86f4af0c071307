// A translucent unit that crosses a water surface is drawn twice: the part with its near material,
// keeping the half on the camera's side of its waterline, and a straddle twin (a child with the
// far-side twin material) keeping the other half. Units are banded against the water here, which
// writes their water-clip rows; the decision that a part straddles is the water-side pass's.
#pragma once

#include <optional>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {
class World;
}

namespace quarnel_world::model_mat {

// The model currently straddles water (its clip row is set); also the unit test's hysteresis state.
struct ModelWaterBand {
    bool v = false;
    bool operator==(const ModelWaterBand&) const = default;
};
struct StraddleTwin {
    engine::Entity twin;
};

struct BandState {
    std::optional<bool> under;
    std::optional<engine::Tick> index_tick;  // the water index's change tick at the last run
};
// Once a frame, after the submersion verdict and before the water-side classification: a full
// pass when the camera crossed the surface or the water index changed, else only units that moved
// or changed; attached models copy their unit's row.
void band_instances(engine::World& w, BandState& st);

// Arms a straddle twin for every part that straddles and has a far twin material, releases those
// that stopped, and keeps the twins' tag, mesh and material in step with their parts.
void sync_straddle_twins(engine::World& w);

}  // namespace quarnel_world::model_mat

// The fade plug-in's systems: appear fades armed once the world is shown, a despawn turned into a
// two-second fade-out of every visible part before the model goes, each running fade applied to
// its part's tag alpha and material, finished fades retired, and one alpha per unit published.
#pragma once

#include <optional>

#include "engine/ecs/messages.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace engine {
class App;
class World;
}  // namespace engine
namespace quarnel_world::lighting::interior {
struct InteriorLit;
}

namespace quarnel_world::model_mat {

struct FadeMaterials;
struct FarSideTwins;

// The material a part with fade materials draws with: while translucent its blend twin (the
// interior-lit blend twin under the probe-bake law), else the material its interior law selects
// (or its base); then the far-side twin where the part lies beyond water.
MaterialHandle fade_material(bool translucent, const FadeMaterials& mats, const lighting::interior::InteriorLit* lit,
                             bool far_side, const FarSideTwins* twins);

void arm_appear_fade(engine::World& w, std::optional<float>& shown_since);
void apply_despawn_fade(engine::World& w);
void apply_render_fade(engine::World& w);
void retire_unit_appear_fade(engine::World& w);
struct PublishState {
    engine::MessageCursor fade_removed, appear_removed;
};
void publish_model_alpha(engine::World& w, PublishState& st);

// Update: arm → despawn → render fade → retire, one chain (each member sees the previous one's
// edits); PostUpdate: publish_model_alpha before the billboard placement.
void fade_plugin(engine::App& app);

}  // namespace quarnel_world::model_mat

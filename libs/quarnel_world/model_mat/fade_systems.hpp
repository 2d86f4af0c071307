// The fade plug-in's systems: appear fades armed once the world is shown, a despawn turned into a
// two-second fade-out of every visible part before the model goes, each running fade applied to
// its part's tag alpha and material, finished fades retired, and one alpha per unit published.
#pragma once

#include <optional>

#include "engine/ecs/messages.hpp"

namespace engine {
class App;
class World;
}  // namespace engine

namespace quarnel_world::model_mat {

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

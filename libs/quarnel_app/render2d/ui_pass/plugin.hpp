// The interface quad pass's shared pieces: its plug-in, the white image untextured quads sample and
// the render layer that belongs to the interface alone.
#pragma once

#include <cstdint>

#include "engine/app/plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"

namespace quarnel_app::ui_pass {

// Assembles the interface quad pass: the quad lists and their frame order, the mesh builder, the
// quad material's store, the player-UI camera, the white image, the gamma pass and the skip-empty
// 2-D opaque node.
struct PlayerUiPlugin final : engine::Plugin {
    void build(engine::App& app) override;
};

// The 1×1 opaque white image (a resource).
struct UiWhiteTexture {
    engine::Handle<engine::Image> handle;
};

// Start-up: the white image, under an id reserved for it, and its resource.
void init_white_texture(engine::ResMut<engine::Assets<engine::Image>> images, engine::Commands commands);

struct UiQuadMaterial;

// The frame's last stage, a diagnostic: with QUARNEL_UI_COST exactly "1" it counts the pending
// events of the interface quad materials (added; modified, the first 100 of the process with a
// line each; removed or unused) and logs one summary line when any count is not zero. Otherwise it
// only marks the events read.
void count_material_events(engine::MessageReader<engine::AssetEvent<UiQuadMaterial>> events,
                           engine::Res<engine::Assets<UiQuadMaterial>> materials, engine::Local<uint32_t> logged);

// Layer 1 only: the player-UI camera and every interface batch carry it.
inline engine::RenderLayers ui_render_layers() { return engine::RenderLayers::only(1); }

}  // namespace quarnel_app::ui_pass

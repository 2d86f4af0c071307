// The palette plug-in (resources, the per-frame palette systems, extraction and upload).
#pragma once

#include <memory>
#include <set>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_world::rig_palette {

// Render world: the shared light buffer's writer, put there by the lighting set-up. Without it the
// upload writes only the mirrors.
struct SharedLightTarget {
    std::shared_ptr<PaletteBuffer> buffer;
};

// Rows of joint-entity rigs whose joints moved (or that are still owed rows because their bind
// poses were loading, kept in `owed`).
void compute_rig_palettes(engine::World& w, std::set<engine::Entity>& owed);

// RigPalettes, the extract and the mirrors; compute_rig_palettes → write_rig_riders →
// publish_rig_palettes after BillboardPlace; extraction and upload_rig_palettes in the render
// world's resource preparation.
void plugin(engine::App& app);

}  // namespace quarnel_world::rig_palette

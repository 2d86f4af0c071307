/*
 * Registers the minimap's resources, systems and feeds with the app. At start-up the drawing and
 * the composite are each set up; on every update emit_minimap adds the quads and drive_composite
 * follows. These two work on the same floor plan tiles, so their order matters: the list has to be
 * filled before it is used.
 */
#include "quarnel_app/interface/minimap/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"
#include "quarnel_app/interface/minimap/composite.hpp"
#include "quarnel_app/interface/minimap/feeds.hpp"
#include "quarnel_app/interface/minimap/ping.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/interface/minimap/view.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::minimap {

void MinimapPlugin::build(engine::App& app) {
    app.init_resource<MinimapWidget>();
    app.init_resource<MinimapZoom>();
    app.init_resource<MinimapTileCache>();
    app.init_resource<MinimapBlipHover>();
    app.init_resource<MinimapInside>();
    app.init_resource<ping::MinimapPing>();
    app.init_resource<composite::MinimapComposite>();
    app.add_systems(engine::Startup,
                    engine::system<&view::setup_minimap>("quarnel_app::minimap::setup_minimap").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup, engine::system<&composite::setup_composite>("quarnel_app::minimap::setup_composite"));
    app.add_systems(engine::Update,
                    engine::system<&view::emit_minimap>("quarnel_app::minimap::emit_minimap").in_set(ui_pass::UiQuadAppend));
    // Ordered after the whole UiQuadAppend set, emit_minimap included, so this frame's floor plan
    // tiles are already listed when the composite is driven.
    app.add_systems(engine::Update, engine::system<&composite::drive_composite>("quarnel_app::minimap::drive_composite")
                                        .after(ui_pass::UiQuadAppend));
    add_minimap_feeds(app);
}

}  // namespace quarnel_app::minimap

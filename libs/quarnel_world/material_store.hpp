// The asset store of one extended material type, with its draw path when the mesh renderer is in
// the application. A headless application (a test, a background run) keeps the store alone: its
// materials are made and held all the same, and the engine's material plug-in would only complain
// that the renderer it draws through is missing.
#pragma once

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/render/extended_material.hpp"
#include "engine/render/material.hpp"

namespace quarnel_world {

template <class E>
void add_material_store(engine::App& app) {
    if (app.is_plugin_added<engine::MeshRenderPlugin>() && !app.is_plugin_added<engine::ExtendedMaterialPlugin<E>>())
        app.add_plugin(engine::ExtendedMaterialPlugin<E>{});
    else
        engine::init_asset<engine::ExtendedMaterial<E>>(app);
}

}  // namespace quarnel_world

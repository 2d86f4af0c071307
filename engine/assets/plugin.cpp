/*
 * Sets up the asset server with its sources, the embedded shader files and the frame step that
 * applies finished loads.
 */
#include "engine/assets/plugin.hpp"

#include "engine/core/task_pool.hpp"
#include "engine/render/shaders/shaders.hpp"

namespace engine {

void register_asset_source(App& app, std::string scheme, AssetServer::ReaderFactory factory) {
    if (auto* server = app.world().res_mut_untracked<AssetServer>()) server->register_source(scheme, factory);
    // The call above must copy both arguments, because they are moved away here.
    app.world().init_resource<AssetSourceBuilders>().sources.emplace_back(std::move(scheme), std::move(factory));
}

void AssetPlugin::build(App& app) {
    World& w = app.world();
    // With a null pool the server runs each load on the calling thread.
    TaskPool* io = nullptr;
    if (auto* pools = w.res_mut_untracked<TaskPools>()) io = &pools->io;
    auto& server = w.init_resource<AssetServer>(io);
    if (auto* builders = w.res<AssetSourceBuilders>())
        for (const auto& [scheme, factory] : builders->sources) server.register_source(scheme, factory);
    server.embedded().insert_all(render::shaders::expanded_files());
    app.add_message<AssetLoadFailed>();
    app.add_systems(PreUpdate, system<&apply_asset_loads>()
                                   .in_set(labels::AssetLoads));
}

}  // namespace engine

// The asset plug-in: the AssetServer resource (loads on the I/O pool), the sources registered before
// it, the engine's embedded files, and the frame's asset steps. Asset types join with init_asset.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"
#include "engine/assets/asset_app.hpp"

namespace engine {

// Sources named before the asset plug-in is built; the plug-in hands them to the server.
struct AssetSourceBuilders {
    std::vector<std::pair<std::string, AssetServer::ReaderFactory>> sources;
};

// Registers a source; before the asset plug-in (the usual order) or after it.
void register_asset_source(App& app, std::string scheme, AssetServer::ReaderFactory factory);

struct AssetPlugin final : Plugin {
    std::string name() const override { return "engine::AssetPlugin"; }
    void build(App& app) override;
};

// Makes an asset type known: its store, its messages, its loads, and its upkeep in PostUpdate.
template <class A>
App& init_asset(App& app) {
    bool known = app.world().has_resource<Assets<A>>();
    init_asset<A>(app.world());
    if (!known)
        app.add_systems(PostUpdate, system<&asset_upkeep<A>>(std::string("asset_upkeep<") + std::string(type_name<A>()) + ">")
                                        .in_set(labels::AssetEvents));
    return app;
}

}  // namespace engine

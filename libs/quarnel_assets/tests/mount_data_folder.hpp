// A data folder of a test's own, mounted as a program's start-up mounts the installation: the "mpq"
// source over one chain of the folder (before the engine's asset plug-in), and the world assets
// over a second chain of it, as the world's start-up opens them over the installation it finds.
// The world's start-up keeps world assets that are already there, so a run with the world
// plug-ins reads the same folder as a run without them.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/app/app.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_assets_test {

// The source's or the second chain's opening error; nothing is inserted when the world assets'
// chain does not open.
inline engine::Result<void> mount_data_folder(engine::App& app, const std::filesystem::path& folder) {
    if (auto source = quarnel_assets::register_mpq_source(app, folder); !source) return source;
    auto chain = quarnel_formats::chain::Chain::open(folder);
    if (!chain) return std::unexpected(std::move(chain.error()));
    app.insert_resource(quarnel_assets::WorldAssets::open(
        std::make_shared<const quarnel_formats::chain::Chain>(std::move(*chain))));
    return {};
}

}  // namespace quarnel_assets_test

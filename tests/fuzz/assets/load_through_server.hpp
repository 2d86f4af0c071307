// The asset loaders as the asset server runs them on a hostile file: the generated fixture
// installation is written once into a data folder, each input goes into a patch archive under the
// name of one of the installation's files (so it replaces that file, as a patch would), and a fresh
// application with the "mpq" source and the world's loaders loads it by its path, dependencies
// (textures, a building's groups, effect models) included, until the loads settle.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_fuzz {

inline quarnel_fixtures::MemoryChain& installation() {
    static quarnel_fixtures::MemoryChain data;
    static const bool written = [] {
        for (auto& a : quarnel_fixtures::installation::archives()) data.archive_files(a.name, std::move(a.files));
        return true;
    }();
    (void)written;
    return data;
}

// Loads `url` with `file` (an archive path of the installation) replaced by `bytes`, and hands the
// asset to `check` when it loaded.
template <class A, class Check>
void load_through_server(std::string_view file, std::span<const uint8_t> bytes, const std::string& url, Check&& check) {
    auto& data = installation();
    // Stored plain: compressing a large input for every run would cost more than its load.
    quarnel_fixtures::MpqFile patch;
    patch.name = std::string(file);
    patch.data.assign(bytes.begin(), bytes.end());
    patch.storage = quarnel_fixtures::MpqStorage::Plain;
    data.archive_files("patch.MPQ", {std::move(patch)});
    engine::App app;
    if (!quarnel_assets::register_mpq_source(app, data.folder())) __builtin_trap();
    app.add_plugin(engine::AssetPlugin{});
    quarnel_assets::register_asset_loaders(app);
    auto& server = *app.world().res_mut_untracked<engine::AssetServer>();
    const auto handle = server.load<A>(url);
    // Dependencies queue their own loads when the first one lands; a few rounds settle them.
    for (int round = 0; round < 4; ++round) {
        server.wait_idle();
        server.apply(app.world());
    }
    const auto state = server.load_state(handle);
    if (state != engine::LoadState::Loaded && state != engine::LoadState::Failed) __builtin_trap();
    if (state == engine::LoadState::Failed) return;
    const A* asset = app.world().res<engine::Assets<A>>()->get(handle);
    if (!asset) __builtin_trap();
    check(*asset);
}

}  // namespace quarnel_fuzz

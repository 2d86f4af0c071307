#include "quarnel_world/terrain/world_art.hpp"

#include "engine/core/log.hpp"

#include "engine/app/app.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/core/fatal.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_assets/materials/light_buffer.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/install.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/art_scope.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/switches.hpp"

namespace quarnel_world::terrain {

std::string candidate_list(const std::vector<std::string>& folders) {
    std::string out = "[";
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (char c : folders[i]) {
            if (c == '\\' || c == '"') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

namespace {
RenderConfig tile_drop_budget() {
    const auto text = quarnel_world::switches::tile_unload.var();
    return RenderConfig{parse_tile_unload(text ? std::optional<std::string_view>(*text) : std::nullopt)};
}
}  // namespace

void open_world_assets(engine::World& w) {
    // The light buffer itself is made where the render device is at hand, when the lighting
    // plug-in finishes (before start-up runs); a world without a renderer gets an empty slot here.
    w.init_resource<SharedLight>();
    // World assets already there (a run that mounts a data folder of its own opens them) stand;
    // otherwise the installation is opened here, a chain apart from the "mpq" source's.
    if (w.has_resource<quarnel_assets::WorldAssets>()) {
        w.insert_resource(tile_drop_budget());
        return;
    }
    const auto folder = quarnel_formats::install::game_data();
    if (!folder) {
        std::vector<std::string> names;
        for (const auto& p : quarnel_formats::install::candidates()) names.push_back(p.string());
        engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "no game install found — looked in {}; starting with no world", candidate_list(names));
        // Marks a start that can never load ground, so that the loading cover does not wait on it
        // for ever.
        w.insert_resource(NoWorldData{});
        return;
    }
    w.insert_resource(tile_drop_budget());
    auto chain = quarnel_formats::chain::Chain::open(*folder);
    if (!chain) {
        engine::log::error(engine::log::Target{"quarnel_world::terrain"}, "failed to open client data: {}", chain.error().to_string());
        w.insert_resource(NoWorldData{});
        return;
    }
    w.insert_resource(quarnel_assets::WorldAssets::open(
        std::make_shared<const quarnel_formats::chain::Chain>(std::move(*chain))));
}

void load_world_map(engine::World& w) {
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::maps::load_map_catalog(*assets->chain);
    if (!catalog) {
        engine::log::error(engine::log::Target{"quarnel_world::terrain"}, "failed to load Map.dbc, cross-map teleport disabled: {}", catalog.error().to_string());
        return;
    }
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "Map.dbc: {} maps catalogued", catalog->directories.size());
    w.insert_resource(MapCatalogRes{std::make_shared<const quarnel_formats::maps::MapCatalog>(std::move(*catalog))});
    uint32_t id = 0;
    if (auto start = start_map()) {
        id = *start;
    } else if (auto raw = quarnel_world::switches::map.var()) {
        const auto parsed = parse_map_id(*raw);
        if (!parsed) engine::fatal(bad_map_message(*raw));
        id = *parsed;
    }
    w.insert_resource(CurrentMap{id});
}

bool announce_map_change(engine::World& w, std::optional<uint32_t>& remembered) {
    const auto* map = w.res<CurrentMap>();
    if (!map) return false;
    const auto before = std::exchange(remembered, map->id);
    if (!before || *before == map->id) return false;
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "map change: {} → {} — evicting map-scoped caches", *before, map->id);
    w.write(MapChange{});
    return true;
}

namespace {
// A map change drops the world's cached textures and materials.
void evict_world_art(engine::MessageReader<MapChange> changes,
                     engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets) {
    if (changes.read().empty() || !assets) return;
    assets->textures.clear();
    assets->materials.clear();
}

// Keeps the world's art caches to the places in scope; reads and trims without a change mark.
void scope_world_art(engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                     engine::Option<engine::Res<ArtScopeState>> state, engine::Option<engine::ResMut<ArtCensus>> census) {
    if (!assets || !state || !census) return;
    auto& art = (*assets).bypass_change_detection();
    auto& seen = (*census).bypass_change_detection();
    apply_art_scope(**state, seen, art.materials, 3);
    apply_art_scope(**state, seen, art.textures, 4);
}

// announce_map_change with the id remembered for the whole run (kept as a resource, without a
// change mark).
void announce_map_change_system(engine::World& w) {
    auto seen = w.res_mut_untracked<MapChangeMemory>()->seen;
    announce_map_change(w, seen);
    w.res_mut_untracked<MapChangeMemory>()->seen = seen;
}
}  // namespace

void WorldArtPlugin::build(engine::App& app) {
    app.add_message<MapChange>();
    app.add_systems(engine::Startup,
                    engine::system<&open_world_assets>().in_set(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&evict_world_art>());
    app.add_systems(engine::Update, engine::system<&scope_world_art>());
}

void WorldMapPlugin::build(engine::App& app) {
    app.add_message<MapChange>();
    app.add_systems(engine::Startup, engine::system<&load_world_map>()
                                         .after(quarnel_assets::AssetSet)
                                         .in_set(WorldMapLoad));
    app.world().init_resource<MapChangeMemory>();
    app.add_systems(engine::Update, engine::system<&announce_map_change_system>("announce_map_change"));
}

}  // namespace quarnel_world::terrain

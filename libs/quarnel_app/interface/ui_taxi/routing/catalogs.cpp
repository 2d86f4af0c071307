/*
 * Loads the flight tables and derives the graph the route search walks. load_taxi_catalogs waits
 * for the archives, reads all three tables, and publishes them with the graph as one resource, so
 * a reader sees either everything or nothing.
 */
#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::ui_taxi::routing {

namespace taxi = quarnel_formats::taxi;

// Points 3 apart in x and 4 in y, at equal height, give sqrt(9 + 16) = 5.
float path_length(const taxi::TaxiNode* a, const taxi::TaxiNode* b) {
    if (!a || !b) return kUnplacedLength;
    const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    // fmax also turns the NaN of a table's infinite or NaN position into 0, so the search's
    // comparisons stay a total order.
    return std::fmax(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz));
}

// low_ gets 257 slots so that ids up to 256 index it directly; slot 0 exists too.
FlightGraph::FlightGraph(const taxi::TaxiNodes& nodes, const taxi::TaxiPaths& paths) : low_(kMaxNode + 1) {
    std::vector<const taxi::TaxiPath*> ordered;
    ordered.reserve(paths.paths.size());
    for (const auto& [id, path] : paths.paths) ordered.push_back(&path);
    // Path-id order: among two paths of one pair the first one wins the search's ties, the same on
    // every run.
    std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    for (const taxi::TaxiPath* p : ordered) {
        // Only the end decides whether a path is left out: one from 300 to 12 is kept in high_,
        // while one from 12 to 300 is skipped.
        if (p->to_node == 0 || p->to_node > kMaxNode) continue;
        // The edge copies its values, so the graph keeps no pointers into the tables.
        const FlightEdge edge{p->to_node, p->cost, path_length(nodes.get(p->from_node), nodes.get(p->to_node))};
        if (p->from_node <= kMaxNode) low_[p->from_node].push_back(edge);
        else high_[p->from_node].push_back(edge);
    }
}

// An unknown node yields a reference to a shared empty list, so callers can loop without a check.
// The size test covers a default-constructed graph, whose low_ has no slots.
const std::vector<FlightEdge>& FlightGraph::from(uint32_t node) const {
    static const std::vector<FlightEdge> none;
    if (node <= kMaxNode) return node < low_.size() ? low_[node] : none;
    const auto it = high_.find(node);
    return it == high_.end() ? none : it->second;
}

TaxiCatalogs TaxiCatalogs::make(taxi::TaxiNodes nodes, taxi::TaxiPaths paths,
                                quarnel_formats::world_map_continent::WorldMapContinentCatalog continents) {
    TaxiCatalogs out{std::move(nodes), std::move(paths), std::move(continents), {}};
    // Built from out's members because the parameters have already been moved from. Returning out
    // is fine, since the graph refers to neither table.
    out.graph = FlightGraph(out.nodes, out.paths);
    return out;
}

namespace {

// The first table that fails ends the read with its own error, and the tables loaded before it are
// discarded.
engine::Result<TaxiCatalogs> read_catalogs(const quarnel_assets::WorldAssets& assets) {
    if (!assets.chain) return engine::fail("no archive chain is mounted");
    // The chain's reads are positioned reads that need no lock of their own (see WorldAssets).
    const quarnel_formats::chain::Chain& chain = *assets.chain;
    auto nodes = quarnel_formats::taxi::load_taxi_nodes(chain);
    if (!nodes) return std::unexpected(std::move(nodes.error()));
    auto paths = quarnel_formats::taxi::load_taxi_paths(chain);
    if (!paths) return std::unexpected(std::move(paths.error()));
    auto continents = quarnel_formats::world_map_continent::load_world_map_continent_catalog(chain);
    if (!continents) return std::unexpected(std::move(continents.error()));
    return TaxiCatalogs::make(std::move(*nodes), std::move(*paths), std::move(*continents));
}

}  // namespace

void load_taxi_catalogs(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                        engine::Local<bool> done) {
    // Missing assets leave done unset, so the check repeats next frame. Once they exist, done is
    // set before reading, so a failed load is neither retried nor logged every frame.
    if (*done || !assets) return;
    *done = true;
    auto catalogs = read_catalogs(**assets);
    if (!catalogs) {
        engine::log::error("ui_taxi: DBC catalogs failed to load, taxi map disabled: {}", catalogs.error());
        return;
    }
    engine::log::info("ui_taxi: catalogs loaded — {} nodes, {} paths, {} continents", catalogs->nodes.nodes.size(),
                      catalogs->paths.paths.size(), catalogs->continents.by_map.size());
    // The insertion goes through the command queue, so systems find the resource only after the
    // commands are applied. The log line above has to come first, as this moves the catalogs away.
    commands.insert_resource(std::move(*catalogs));
}

}  // namespace quarnel_app::ui_taxi::routing

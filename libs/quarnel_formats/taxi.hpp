// The flight network and transport routes: flight points (TaxiNodes.dbc), the direct connections
// between them with their price (TaxiPath.dbc) and the ordered way points of every path
// (TaxiPathNode.dbc), which boats and zeppelins follow too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::taxi {

struct TaxiNode {
    uint32_t id = 0;
    uint32_t map_id = 0;
    float x = 0, y = 0, z = 0;
    std::string name;
    uint32_t mount_horde = 0;
    uint32_t mount_alliance = 0;
};

struct TaxiPath {
    uint32_t id = 0;
    uint32_t from_node = 0;
    uint32_t to_node = 0;
    uint32_t cost = 0;
};

struct TaxiPathNode {
    uint32_t id = 0;
    uint32_t path_id = 0;
    uint32_t node_index = 0;
    uint32_t map_id = 0;
    float x = 0, y = 0, z = 0;
    uint32_t flags = 0;  // 0x1: the leg ends after this node (teleport); 0x2: a stop
    uint32_t delay = 0;  // seconds of wait at a stop

    static constexpr uint32_t kTeleport = 0x1;
    static constexpr uint32_t kStop = 0x2;
};

class TaxiNodes {
public:
    [[nodiscard]] const TaxiNode* get(uint32_t id) const;
    [[nodiscard]] const std::unordered_map<uint32_t, TaxiNode>& rows() const { return nodes; }
    std::unordered_map<uint32_t, TaxiNode> nodes;
};

class TaxiPaths {
public:
    [[nodiscard]] const TaxiPath* get(uint32_t id) const;
    // The path registered for exactly this ordered pair.
    [[nodiscard]] const TaxiPath* between(uint32_t from, uint32_t to) const;
    [[nodiscard]] std::vector<const TaxiPath*> paths_from(uint32_t node) const;
    void add(const TaxiPath& path);

    std::unordered_map<uint32_t, TaxiPath> paths;
    std::unordered_map<uint64_t, uint32_t> by_pair;
};

class TaxiPathNodes {
public:
    // The path's nodes in node-index order; none for a path without rows.
    [[nodiscard]] const std::vector<TaxiPathNode>* path(uint32_t id) const;
    std::unordered_map<uint32_t, std::vector<TaxiPathNode>> paths;
};

std::optional<TaxiNode> taxi_node_from(const dbc::RecordSet& set, const dbc::Record& record);
std::optional<TaxiPath> taxi_path_from(const dbc::Record& record);
std::optional<TaxiPathNode> taxi_path_node_from(const dbc::Record& record);

engine::Result<TaxiNodes> load_taxi_nodes(const chain::Chain& chain);
engine::Result<TaxiPaths> load_taxi_paths(const chain::Chain& chain);
engine::Result<TaxiPathNodes> load_taxi_path_nodes(const chain::Chain& chain);

}  // namespace quarnel_formats::taxi

namespace quarnel_formats::taxi_nodes {
using taxi::load_taxi_nodes;
using taxi::TaxiNode;
using taxi::TaxiNodes;
}  // namespace quarnel_formats::taxi_nodes
namespace quarnel_formats::taxi_path {
using taxi::load_taxi_paths;
using taxi::TaxiPath;
using taxi::TaxiPaths;
}  // namespace quarnel_formats::taxi_path

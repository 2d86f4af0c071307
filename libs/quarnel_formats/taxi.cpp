/*
 * Loads flight points, the paths between them and the way points of each path, and answers lookups
 * on them. Each loader declares its schema, reads the table and passes every record through a
 * converter that returns none for an unusable row, which is then skipped. Paths are stored by id
 * and also indexed by their ordered pair of end points; way points are grouped by path and sorted
 * once all rows are in.
 */
#include "quarnel_formats/taxi.hpp"

#include <algorithm>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats::taxi {

namespace {

using dbc::FieldType;
using rows::is_float;
using rows::is_int;
using rows::u32_or;

// The start fills the high half and the end the low half, so 1 to 2 (0x100000002) and 2 to 1
// (0x200000001) are different keys. Widening comes first because shifting a 32-bit value by 32 is
// undefined.
uint64_t pair_key(uint32_t from, uint32_t to) { return (uint64_t{from} << 32) | to; }

}  // namespace

const TaxiNode* TaxiNodes::get(uint32_t id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

const TaxiPath* TaxiPaths::get(uint32_t id) const {
    auto it = paths.find(id);
    return it == paths.end() ? nullptr : &it->second;
}

const TaxiPath* TaxiPaths::between(uint32_t from, uint32_t to) const {
    // Goes from pair to id and from id to path, so both maps must be filled together, as add()
    // does.
    auto it = by_pair.find(pair_key(from, to));
    return it == by_pair.end() ? nullptr : get(it->second);
}

std::vector<const TaxiPath*> TaxiPaths::paths_from(uint32_t node) const {
    std::vector<const TaxiPath*> out;
    // Scans all paths, and the order of the result is unspecified because the map is unordered.
    for (const auto& [id, p] : paths) {
        if (p.from_node == node) out.push_back(&p);
    }
    return out;
}

void TaxiPaths::add(const TaxiPath& p) {
    paths.insert_or_assign(p.id, p);
    // When two ids join the same pair, both stay in paths but between() finds the one added last.
    by_pair.insert_or_assign(pair_key(p.from_node, p.to_node), p.id);
}

const std::vector<TaxiPathNode>* TaxiPathNodes::path(uint32_t id) const {
    auto it = paths.find(id);
    return it == paths.end() ? nullptr : &it->second;
}

std::optional<TaxiNode> taxi_node_from(const dbc::RecordSet& set, const dbc::Record& r) {
    // Id and position are required; the cells below that use a fallback may be absent and become 0
    // or empty text.
    if (!is_int(r, 0) || !is_float(r, 2) || !is_float(r, 3) || !is_float(r, 4)) return std::nullopt;
    TaxiNode n;
    n.id = r[0].raw;
    n.map_id = u32_or(r, 1);
    n.x = r[2].as_f32();
    n.y = r[3].as_f32();
    n.z = r[4].as_f32();
    n.name = rows::text_or_empty(set, r, 5);
    n.mount_horde = u32_or(r, 14);
    n.mount_alliance = u32_or(r, 15);
    return n;
}

std::optional<TaxiPath> taxi_path_from(const dbc::Record& r) {
    // Both end points are required because they form the pair key; a missing cost becomes 0.
    if (!is_int(r, 0) || !is_int(r, 1) || !is_int(r, 2)) return std::nullopt;
    return TaxiPath{r[0].raw, r[1].raw, r[2].raw, u32_or(r, 3)};
}

std::optional<TaxiPathNode> taxi_path_node_from(const dbc::Record& r) {
    // The path id is required since it chooses the list the node joins. A missing node index
    // becomes 0 and sorts to the front.
    if (!is_int(r, 0) || !is_int(r, 1) || !is_float(r, 4) || !is_float(r, 5) || !is_float(r, 6)) return std::nullopt;
    TaxiPathNode n;
    n.id = r[0].raw;
    n.path_id = r[1].raw;
    n.node_index = u32_or(r, 2);
    n.map_id = u32_or(r, 3);
    n.x = r[4].as_f32();
    n.y = r[5].as_f32();
    n.z = r[6].as_f32();
    n.flags = u32_or(r, 7);
    n.delay = u32_or(r, 8);
    return n;
}

engine::Result<TaxiNodes> load_taxi_nodes(const chain::Chain& chain) {
    auto schema = rows::schema_of("TaxiNodes", {{"ID"}, {"MapID"}, {"X", FieldType::F32}, {"Y", FieldType::F32},
                                                {"Z", FieldType::F32}, {"Name", FieldType::String}});
    // These seven columns take indices 6 to 12 and the flags 13, which puts the mounts at 14 and
    // 15, where taxi_node_from reads them.
    schema.add_field("NameOtherLocales", FieldType::String, 7);
    schema.add_field("NameFlags", FieldType::U32).add_field("MountIdHorde", FieldType::U32);
    schema.add_field("MountIdAlliance", FieldType::U32);
    auto set = rows::read_client_table(chain, "TaxiNodes.dbc", std::move(schema), "TaxiNodes");
    if (!set) return std::unexpected(std::move(set.error()));
    TaxiNodes out;
    for (const dbc::Record r : set->records()) {
        // A later row with the same id replaces the earlier one.
        if (auto n = taxi_node_from(*set, r)) out.nodes.insert_or_assign(n->id, std::move(*n));
    }
    return out;
}

engine::Result<TaxiPaths> load_taxi_paths(const chain::Chain& chain) {
    auto set = rows::read_client_table(
        chain, "TaxiPath.dbc", rows::schema_of("TaxiPath", {{"ID"}, {"FromTaxiNode"}, {"ToTaxiNode"}, {"Cost"}}),
        "TaxiPath");
    if (!set) return std::unexpected(std::move(set.error()));
    TaxiPaths out;
    for (const dbc::Record r : set->records()) {
        if (auto p = taxi_path_from(r)) out.add(*p);
    }
    return out;
}

engine::Result<TaxiPathNodes> load_taxi_path_nodes(const chain::Chain& chain) {
    auto schema = rows::schema_of("TaxiPathNode",
                                  {{"ID"}, {"Path"}, {"NodeIndex"}, {"MapID"}, {"LocX", FieldType::F32},
                                   {"LocY", FieldType::F32}, {"LocZ", FieldType::F32}, {"Flags"}, {"Delay"}});
    auto set = rows::read_client_table(chain, "TaxiPathNode.dbc", std::move(schema), "TaxiPathNode");
    if (!set) return std::unexpected(std::move(set.error()));
    TaxiPathNodes out;
    for (const dbc::Record r : set->records()) {
        // A path's list is created with its first node, so a loaded list is never empty.
        if (auto n = taxi_path_node_from(r)) out.paths[n->path_id].push_back(*n);
    }
    for (auto& [id, list] : out.paths) {
        // Rows may come in any order, so sorting waits until the lists are complete. The stable
        // sort keeps file order among equal indices.
        std::stable_sort(list.begin(), list.end(),
                         [](const TaxiPathNode& a, const TaxiPathNode& b) { return a.node_index < b.node_index; });
    }
    return out;
}

}  // namespace quarnel_formats::taxi

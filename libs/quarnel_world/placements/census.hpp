// The merge census: every model part that assembly considers is classed into one of nine rows,
// counted with its vertices and its merge key, and the table is printed once the counts have
// stopped changing for two seconds. Process-wide and thread-safe (assembly may run in parallel).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace quarnel_world::placements::census {

inline constexpr size_t kRows = 9;

// QUARNEL_MERGE_CENSUS exactly "1"; read once.
// QUARNEL_MERGE_CENSUS: only exactly "1" asks for the merge census.
bool parse_merge_census(std::optional<std::string_view> text);
// The census switch, read once per process.
bool census_enabled();

// The row a part falls in (first match: animated, probe, WMO by size and opacity, doodads).
size_t row_of(bool animated, bool probe, bool opaque, bool big, bool wmo);
void tally(bool animated, bool probe, bool opaque, bool big, bool wmo, uint64_t vertices, std::optional<uint64_t> key);
void reset();

// The table's lines as printed (without the log's prefix); empty with nothing tallied.
std::vector<std::string> census_lines();

// The printing system's memory between frames.
struct CensusPrinter {
    uint64_t last_total = 0;
    double since = 0;
    bool printed = false;
    // Logs the table when the total has held for two seconds; returns whether it printed.
    bool step(double now);
};
void log_merge_census(engine::World& w);

}  // namespace quarnel_world::placements::census

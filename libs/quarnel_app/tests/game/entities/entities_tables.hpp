// The display tables of the entity tests: creature model data and displays, game-object displays,
// written with the fixture table writer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/fixtures/dbc_writer.hpp"

namespace entities_tables {

struct ModelRow {
    uint32_t id;
    std::string path;
    float scale = 1.0f;
    float collision_height = 0.0f;
};
struct DisplayRow {
    uint32_t id, model;
    float scale = 1.0f;
    std::string skin0 = "";
};

// Builds a table of 16 columns, one row per model in the order given. The cells start as integer
// zeros, so a caller sets just the values a test depends on and the columns not assigned below
// stay zero.
inline std::vector<uint8_t> model_data(const std::vector<ModelRow>& rows) {
    quarnel_fixtures::DbcWriter w(16);
    for (const auto& r : rows) {
        std::vector<quarnel_fixtures::DbcCell> c(16, quarnel_fixtures::DbcCell(0u));
        c[0] = r.id;
        c[2] = r.path;
        c[4] = r.scale;
        // These four columns are set as float cells, replacing the integer cells the vector was
        // filled with; the number stored is zero either way.
        for (size_t f : {7u, 8u, 9u, 14u}) c[f] = 0.0f;
        c[15] = r.collision_height;
        w.row(c);
    }
    return w.bytes();
}

// The model column takes ModelRow's id, so a display leads to a model only when both tables are
// built with matching numbers.
inline std::vector<uint8_t> display_info(const std::vector<DisplayRow>& rows) {
    quarnel_fixtures::DbcWriter w(12);
    for (const auto& r : rows) {
        std::vector<quarnel_fixtures::DbcCell> c(12, quarnel_fixtures::DbcCell(0u));
        c[0] = r.id;
        c[1] = r.model;
        c[4] = r.scale;
        c[5] = 255u;
        c[6] = r.skin0;
        c[7] = std::string();
        c[8] = std::string();
        w.row(c);
    }
    return w.bytes();
}

// Only the first two of the 12 columns carry data.
inline std::vector<uint8_t> gameobject_displays(const std::vector<std::pair<uint32_t, std::string>>& rows) {
    quarnel_fixtures::DbcWriter w(12);
    for (const auto& [id, path] : rows) {
        std::vector<quarnel_fixtures::DbcCell> c(12, quarnel_fixtures::DbcCell(0u));
        c[0] = id;
        c[1] = path;
        w.row(c);
    }
    return w.bytes();
}

}  // namespace entities_tables

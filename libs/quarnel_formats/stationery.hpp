// Stationery.dbc: the letter papers a mail can be written on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::stationery {

struct StationeryRow {
    std::string texture;
    uint32_t id = 0;
    uint32_t item = 0;
    uint32_t flags = 0;
    bool operator==(const StationeryRow&) const = default;
};

class StationeryCatalog {
public:
    static StationeryCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] const std::vector<StationeryRow>& rows() const { return rows_; }
    [[nodiscard]] const std::string* texture_of(uint32_t id) const { return textures_.get(id); }
    // The texture, or the default backdrop "STATIONERYTEST".
    [[nodiscard]] std::string texture(uint32_t id) const;

private:
    std::vector<StationeryRow> rows_;
    table::IdMap<std::string> textures_;
};

table::Schema stationery_schema();
engine::Result<StationeryCatalog> load_stationery_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::stationery

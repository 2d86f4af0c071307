// SheatheSoundLookups.dbc: the sounds of putting an item away and drawing it, by item class,
// subclass and material, with a fixed fallback order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::sheathe {

struct SheatheSounds {
    uint32_t sheathe = 0;
    uint32_t unsheathe = 0;
    bool operator==(const SheatheSounds&) const = default;
};

class SheatheSoundCatalog {
public:
    static SheatheSoundCatalog from_records(const table::RecordSet& set);
    [[nodiscard]] std::optional<SheatheSounds> get(uint32_t item_class, uint32_t subclass, uint32_t material) const;
    [[nodiscard]] size_t size() const { return rows_.size(); }

private:
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, SheatheSounds> rows_;
};

table::Schema sheathe_sound_lookups_schema();
engine::Result<SheatheSoundCatalog> load_sheathe_sound_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::sheathe

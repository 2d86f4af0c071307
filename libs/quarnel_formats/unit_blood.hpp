// Blood spurts of hit creatures: blood levels per violence setting (UnitBloodLevels.dbc) and the
// spurt effects and ground splats of each blood row (UnitBlood.dbc).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::unit_blood {

struct BloodRow {
    std::vector<std::string> splats;
    uint32_t front_small = 0, front_large = 0, back_small = 0, back_large = 0;
};

enum class HitSize : uint8_t { Small, Large };

class BloodCatalog {
public:
    [[nodiscard]] std::optional<uint32_t> level_key(int32_t first, int32_t second) const;
    [[nodiscard]] const BloodRow* row(int32_t level_key, uint32_t violence) const;
    [[nodiscard]] std::span<const std::string> splats(int32_t level_key, uint32_t violence) const;
    [[nodiscard]] std::optional<uint32_t> effect_id(int32_t level_key, uint32_t violence, bool front, HitSize size) const;

    std::optional<uint32_t> default_level;
    std::unordered_map<uint32_t, std::array<uint32_t, 3>> levels;
    std::unordered_map<uint32_t, BloodRow> rows;
};

engine::Result<BloodCatalog> load_blood_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::unit_blood

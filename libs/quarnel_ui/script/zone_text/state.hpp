// The zone texts the area feed stores in the script host, replaced whole on every store.
#pragma once

#include <optional>
#include <string>

namespace quarnel_ui::script::zone_text {

// What the zone-text functions answer. Before the first store every text is empty, both optional
// texts are absent and the flag is off.
struct ZoneTexts {
    std::string zone{};
    std::string real_zone{};  // the zone's own name, before an interior names the place
    std::string subzone{};
    std::string minimap_zone{};
    std::optional<std::string> pvp_type{};  // "friendly", "hostile" or "contested"
    std::optional<std::string> faction{};   // the faction group that owns the zone
    bool free_for_all = false;              // the zone flag the area feed sets
    bool operator==(const ZoneTexts&) const = default;
};

}  // namespace quarnel_ui::script::zone_text

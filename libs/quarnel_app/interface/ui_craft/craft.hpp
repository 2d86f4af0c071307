// The craft window's one resource: which skill line's craft window is open and the craft type of
// the opener that opened it.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_craft {

struct CraftOpen {
    std::optional<uint32_t> line;  // none: closed
    uint32_t craft_type = 0;       // the opener's first effect's miscellaneous value
    bool operator==(const CraftOpen&) const = default;
};

}  // namespace quarnel_app::ui_craft

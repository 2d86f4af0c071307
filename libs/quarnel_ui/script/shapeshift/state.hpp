// The shapeshift and stance buttons as the interface sees them, in button order.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_ui::script::shapeshift {

// One shapeshift or stance button.
struct StoredShapeshiftForm {
    std::string name{};
    uint32_t spell_id = 0;
    bool operator==(const StoredShapeshiftForm&) const = default;
};

}  // namespace quarnel_ui::script::shapeshift

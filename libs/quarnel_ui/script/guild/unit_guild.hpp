// The guild membership a unit snapshot carries: absent while the unit is in no guild or its guild
// is not known yet.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_ui::script::guild {

struct UnitGuild {
    std::string name;  // the guild's name
    std::string rank_name;
    uint32_t rank_index = 0;  // 0: the guild's leader
    bool operator==(const UnitGuild&) const = default;
};

}  // namespace quarnel_ui::script::guild

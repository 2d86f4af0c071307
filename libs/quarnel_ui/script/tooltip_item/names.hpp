// The global-string keys of inventory types and spell schools, and the mask of a name table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_ui::script::tooltip_item::names {

// "INVTYPE_HEAD" ... "INVTYPE_RELIC"; none for 0, 18 (bag), 27 (quiver) and above 28.
std::optional<std::string_view> invtype_key(uint32_t inventory_type);

// "SPELL_SCHOOL<n>_CAP" for schools 1-6; none otherwise.
std::optional<std::string> school_key(uint32_t school);

// The mask with bit (id - 1) set for every (id, name) entry of the table; ids outside 1-32 set no
// bit. Every class of the class table gives 0x5DF, every race of the race table 0xFF.
template <class Table>
constexpr uint32_t full_mask(const Table& table) {
    uint32_t mask = 0;
    for (const auto& [id, name] : table) {
        (void)name;
        if (id >= 1 && id <= 32) mask |= uint32_t{1} << (uint32_t(id) - 1);
    }
    return mask;
}

}  // namespace quarnel_ui::script::tooltip_item::names

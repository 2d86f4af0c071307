// A roster for tests that only read where characters stand: the pending GUID and, per character,
// its GUID, map and position.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_app/session/char_select/roster.hpp"

namespace roster_rows {

struct Row {
    uint64_t guid = 0;
    uint32_t map = 0;
    glm::vec3 position{0.0f};
};

inline quarnel_app::char_select::Roster roster_of(std::optional<uint64_t> pending, const std::vector<Row>& rows) {
    quarnel_app::char_select::Roster r;
    r.pending = pending;
    for (const Row& row : rows) {
        quarnel_app::char_select::Character c;
        c.guid = row.guid;
        c.map = row.map;
        c.position = {row.position.x, row.position.y, row.position.z};
        r.characters.push_back(c);
    }
    return r;
}

}  // namespace roster_rows

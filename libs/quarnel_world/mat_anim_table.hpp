// The material animation table: 2048 rows of four floats that animated model materials name by row
// number (UV scroll, tint offset, texture transform, interface cell clip). Row 0 stays zero and
// means "no animation". The rows are one shared copy-on-write array, so the render world can upload
// last frame's rows while the main world writes this frame's; every changing write steps the
// version on which the upload is keyed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_world::mat_anim_table {

inline constexpr size_t kSlots = 2048;
using Row = glm::vec4;

struct MatAnimTable {
    std::vector<uint16_t> free_slots;  // last freed is taken first
    std::shared_ptr<std::vector<Row>> rows = std::make_shared<std::vector<Row>>(kSlots, Row(0.0f));
    uint64_t version = 0;
    uint16_t next = 1;
    std::vector<bool> held = std::vector<bool>(kSlots, false);  // slots handed out and not given back

    // Slots 0 and past the table are ignored; an unchanged row (exact equality; NaN never equal)
    // changes nothing.
    void set(uint16_t slot, Row row);
    // Zeroes the row and gives the slot back. Freeing a slot that is not held (twice, never taken)
    // would put it on the stack twice and hand it to two owners: it is refused (an assertion in
    // debug builds, a warning in release builds).
    bool free(uint16_t slot);
    std::optional<uint16_t> take_slot();
    const Row& row(uint16_t slot) const { return (*rows)[slot < kSlots ? slot : 0]; }
};

struct MatAnimMirrors {
    std::map<std::string, std::shared_ptr<rig_palette::PaletteBuffer>> buffers;
};

// Writes all rows into the shared buffer and every mirror when the version or the mirror count
// changed since the remembered key; true when it wrote (or would have, without targets).
bool upload_mat_anim(const MatAnimTable& table, const MatAnimMirrors* mirrors, rig_palette::PaletteBuffer* shared,
                     std::optional<uint64_t>& key);

void plugin(engine::App& app);

}  // namespace quarnel_world::mat_anim_table

// The water-clip table: per rig slot, the waterline at which the model shader cuts a translucent
// model that crosses a water surface, and the side of it to keep (+1 above, −1 below, 0 no clip).
// One shared copy-on-write array, so the render world uploads its copy while the main world writes;
// every changing write steps the version the upload is keyed on. The slot is the rig slot of the
// mesh tag; the table allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class App;
}
namespace quarnel_world::rig_palette {
struct PaletteBuffer;
}

namespace quarnel_world::model_mat {

inline constexpr size_t kClipSlots = 2048;

struct WaterClips {
    std::shared_ptr<std::vector<glm::vec2>> rows = std::make_shared<std::vector<glm::vec2>>(kClipSlots, glm::vec2(0.0f));
    uint64_t version = 0;

    // Slots outside 1..2047 are ignored; an equal row (exact comparison) changes nothing.
    void set(uint32_t slot, glm::vec2 row);
    glm::vec2 row(uint32_t slot) const { return slot < kClipSlots ? (*rows)[slot] : glm::vec2(0.0f); }
};

// All 2048 rows at the water-clip offset of the light buffer when the version moved since `last`;
// true when it wrote.
bool upload_water_clips(const WaterClips& clips, rig_palette::PaletteBuffer& light, std::optional<uint64_t>& last);

// The table, its copy into the render world and its upload there; a freed rig slot's row is cleared.
void add_water_clips(engine::App& app);

}  // namespace quarnel_world::model_mat

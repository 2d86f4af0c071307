// Body tints: one word per rig slot (0 = no tint, else 0xFFRRGGBB, each byte / 255 the factor of
// its channel), so a unit's whole body can be coloured without touching its shared materials.
// One shared copy-on-write array with a version; the upload is keyed on the version and the
// number of mirror buffers, so a newly registered mirror gets the whole table.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_world/rig_palette.hpp"

namespace engine {
class App;
}

namespace quarnel_world::model_mat {

inline constexpr size_t kTintSlots = 2048;

struct InstanceTints {
    std::shared_ptr<std::vector<uint32_t>> rows = std::make_shared<std::vector<uint32_t>>(kTintSlots, 0u);
    uint64_t version = 0;

    // Slots 0 and 2048 and above are ignored; an equal word changes nothing.
    void set(uint16_t slot, uint32_t word);
    uint32_t word(uint16_t slot) const { return slot < kTintSlots ? (*rows)[slot] : 0u; }
};

// Extra scenes' light buffers (laid out like the shared one) by static name.
struct InstanceTintMirrors {
    std::map<std::string, std::shared_ptr<rig_palette::PaletteBuffer>> buffers;
};

// Writes all 2048 words at the rig-tint offset into the shared light buffer (when there is one)
// and every mirror when version ^ (mirror count << 40) differs from `key`; true when it wrote.
bool upload_instance_tints(const InstanceTints& tints, const InstanceTintMirrors* mirrors,
                           rig_palette::PaletteBuffer* shared, std::optional<uint64_t>& key);

void instance_tint_plugin(engine::App& app);

}  // namespace quarnel_world::model_mat

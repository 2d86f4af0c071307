// The sound of a weapon being drawn or put away, at each move of the animation driver's sheath
// ceremony, chosen by the item's class, subclass and material.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_formats/sheathe.hpp"

namespace engine {
class App;
}
namespace quarnel_app::creature_anim {
struct Wielded;
}

namespace quarnel_app::sound::sheathe {

struct SheatheSounds {
    quarnel_formats::sheathe::SheatheSoundCatalog catalog;
};

// The sound of moving the item of a hand slot (0 main hand, 1 off hand, any other the ranged
// slot): the unsheathe sound when it was drawn, else the sheathe sound. None for an empty slot or
// an item without a row.
[[nodiscard]] std::optional<std::uint32_t> sheathe_kit(const quarnel_formats::sheathe::SheatheSoundCatalog& catalog,
                                                       const creature_anim::Wielded& wielded, std::uint8_t hand,
                                                       bool drawn);

struct SheatheMemory {
    engine::MessageCursor swaps;
};

// Start-up: SheatheSoundLookups into `SheatheSounds`.
void load_sheathe_sounds(engine::World& w);
// Update, WorldStage::Present.
void sheathe_sounds(engine::World& w, engine::Local<SheatheMemory> memory);

void plugin(engine::App& app);

}  // namespace quarnel_app::sound::sheathe

// The one sound of getting off a mount, heard where the unit or player stands when its mount
// display field falls to 0. Mounting makes no sound here.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"

namespace engine {
class App;
}
namespace quarnel_app::net {
struct FieldChanged;
}

namespace quarnel_app::sound::mount {

// The unit's mount display id in the 1.12 field layout.
inline constexpr std::uint16_t MOUNT_DISPLAY_FIELD = 133;
inline constexpr std::string_view DISMOUNT_KIT = "SpiritWolf (DONOTRENAME)";

// A unit's or player's mount display field that changed to 0.
[[nodiscard]] bool is_dismount(const net::FieldChanged& change);

struct DismountMemory {
    engine::MessageCursor changes;
};

// Update, WorldStage::Present.
void dismount_sounds(engine::World& w, engine::Local<DismountMemory> memory);

void plugin(engine::App& app);

}  // namespace quarnel_app::sound::mount

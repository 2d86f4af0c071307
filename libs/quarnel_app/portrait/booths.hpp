// The per-window requests of the model panes that the entity display reads.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::portrait {

// Marks the camera of a portrait booth.
struct BoothCam {};

// The stable window's model: the selected slot's pet.
struct StableBooth {
    std::optional<uint32_t> display;    // the creature display of the selected slot
    std::optional<engine::Entity> pet;  // the live pet, when the selected slot is the active one
    float facing = 0.61f;
};

// The paper-doll model: the player's own model, turned to the facing the window's model frame asks
// for (the tabard designer writes its model frame's facing here).
struct PaperDollBooth {
    float facing = 0.0f;  // radians
};

// The pet panel's model: the player's pet, turned to the facing the panel's model frame asks for.
struct PetDollBooth {
    std::optional<engine::Entity> pet;  // none without a pet whose object is known
    float facing = 0.0f;                // radians
};

// The inspect window's model: the inspected player, turned to the facing its model frame asks for.
struct InspectBooth {
    std::optional<engine::Entity> unit;  // none while nobody is inspected or the player is not in sight
    float facing = 0.0f;                 // radians
};

}  // namespace quarnel_app::portrait

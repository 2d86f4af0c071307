// The pre-game scene's state as the booth set-up makes it: the two stage roots of the "glue"
// booth under which the background model and the pet are spawned.
#pragma once

#include "engine/ecs/entity.hpp"

namespace quarnel_app::portrait::glue_booth {

struct CreateScene {
    engine::Entity art_root;  // the background model's root
    engine::Entity pet_root;  // the pet's root
};

}  // namespace quarnel_app::portrait::glue_booth

// The entity visual attachment: a replicated object whose display model is known becomes a drawn,
// posed and dressed model — its parts (merged where they can share one mesh), skeleton, animation
// components, skin and geosets, emitters, and the stamps the rest of the program reads. An object
// without a usable model gets the stand-in box (players and units) or only a debug line. Every
// handled entity ends with `VisualAttached`; removing it asks for a rebuild.
#pragma once

#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/entities/attach.hpp"

namespace quarnel_app::entities::display {
struct DisplayModel;
}

namespace quarnel_app::dressing {

using entities::attach::AppliedDisplay;
using entities::attach::ModelBound;
using entities::attach::VisualAttached;

// The model's box: the idle clip's when it is not flat, else the union of the part boxes.
std::optional<ModelBound> model_bound(const entities::display::DisplayModel& model);

// A game-object type whose model stands still: above 30, unknown, or one of the fixed kinds.
bool static_gameobject_type(std::optional<uint32_t> type);

void attach_entity_visuals(engine::World& world);

}  // namespace quarnel_app::dressing

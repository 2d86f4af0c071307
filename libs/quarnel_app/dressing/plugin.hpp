// The dressing's share of the entities plug-in: its resources, the landing of skin composites, the
// despawn links and the body twist. The chained visual systems themselves are rows of the
// entities plug-in's visuals chain.
#pragma once

#include "engine/app/plugin.hpp"
#include "quarnel_app/dressing/attach.hpp"
#include "quarnel_app/dressing/equipment.hpp"
#include "quarnel_app/dressing/glows.hpp"
#include "quarnel_app/dressing/held.hpp"
#include "quarnel_app/dressing/preview.hpp"
#include "quarnel_app/dressing/redress.hpp"

namespace quarnel_app::dressing {

void plugin(engine::App& app);

}  // namespace quarnel_app::dressing

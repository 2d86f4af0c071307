// Per-part visibility, once a frame: the debug switches, a depth limit at the far clip for props
// and WMO parts, the distance fade of props, the portal verdict of WMO groups, the exterior gate,
// the card-follows-host test and the animated alpha decide drawn or hidden; on the way the part's
// tag alpha and interior-fog bit are kept current and props switch between their opaque and
// blended materials. Only parts whose inputs changed are recomputed in a quiet frame.
#pragma once


#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace engine {
class World;
}
namespace quarnel_world::wmo_portal {
struct WmoGroupVis;
}

namespace quarnel_world::model_mat {

// Declared for the whole process: animated props order against it in applications that draw no
// models.
inline const engine::SetLabel ModelVisSet = engine::declare_set("quarnel_world::model_mat::ModelVisSet");

struct VisState {
    engine::MessageCursor far_removed;
};
void apply_model_visibility(engine::World& w, VisState& st);

}  // namespace quarnel_world::model_mat

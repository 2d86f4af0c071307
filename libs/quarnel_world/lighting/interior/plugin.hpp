// The interior plug-in: the residency and re-authoring resources, the relationship and add hooks,
// the classification after the portal pass in the lighting-consume set, and the fade-latch observer.
//
// Files:
//   plugin.hpp/.cpp    the plug-in and InteriorClassifySet
//   classify.hpp/.cpp  the once-a-frame classification of lit roots by the building under them
//   parts.hpp/.cpp     the three lighting laws and the writer that applies one to a drawn part
// Chain, as the schedules run it:
//   Update      classify_entity_interior (after WmoPvsSet; LightingConsumeSet, InteriorClassifySet)
//   observer    enqueue_on_fade_latch
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_world::lighting::interior {

// The classification's own set, so that the ground shade can order itself after it.
inline const engine::SetLabel InteriorClassifySet = engine::declare_set("quarnel_world::interior::InteriorClassifySet");

struct InteriorPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::interior::InteriorPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::lighting::interior

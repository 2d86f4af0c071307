/*
 * Wires the interior classification into the app: two resources, the component hooks, one Update
 * system and one observer. The add hook and the observer feed the InteriorReauthor queue, which
 * the scheduled classification drains.
 */
#include "quarnel_world/lighting/interior/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/lighting/interior/classify.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::lighting::interior {

namespace {

// A part whose fade ended goes back from its fade twin to the material its law asks for.
void enqueue_on_fade_latch(engine::Trigger<engine::OnRemove<model_mat::RenderFade>> t, engine::Query<engine::Entity, engine::With<InteriorLit>> lit,
                           engine::Option<engine::ResMut<InteriorReauthor>> queue) {
    // The queue is opened for editing only when the target is a lit part, so other fades that end
    // leave it untouched.
    if (queue && lit.contains(t.target())) (*queue).edit().list.push_back(t.target());
}

}  // namespace

void InteriorPlugin::build(engine::App& app) {
    using namespace engine;
    app.init_resource<WmoResidency>();
    app.init_resource<InteriorReauthor>();
    // The add hook drops a part when the queue resource is absent, so the queue is created before
    // the hooks go in.
    install_interior_hooks(app.world());
    app.add_systems(Update, system<&classify_entity_interior>()
                                .after(wmo_portal::WmoPvsSet)
                                .in_set(LightingConsumeSet)
                                .in_set(InteriorClassifySet));
    app.add_observer("enqueue_on_fade_latch", &enqueue_on_fade_latch);
}

}  // namespace quarnel_world::lighting::interior

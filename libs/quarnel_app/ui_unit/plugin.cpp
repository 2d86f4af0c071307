#include "quarnel_app/ui_unit/plugin.hpp"

#include "engine/ecs/world.hpp"

namespace quarnel_app::ui_unit {

void feed_units(engine::World&) {}
void feed_chain_units(engine::World&) {}
void feed_party(engine::World&) {}
void feed_auras(engine::World&) {}
void feed_nameplates(engine::World&) {}
void drain_unit_requests(engine::World&) {}

void UiUnitPlugin::build(engine::App&) {}

}  // namespace quarnel_app::ui_unit

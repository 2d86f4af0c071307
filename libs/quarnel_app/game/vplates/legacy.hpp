// The health plates at the interface's lifecycle: the switches start off at every world entry, and
// two switches that older settings files kept as settings are carried over once into the interface's
// globals.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {
class World;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::cvars {
struct Cvars;
}

namespace quarnel_app::vplates {

// (interface global, on).
using LegacySettings = std::vector<std::pair<std::string, bool>>;

// Drops the switch writes the interface still has queued and turns both switches off: each world
// entry starts without plates until the interface switches them on.
void clear_at_world_entry(engine::World& world);
// Retires the older plate settings from the entries read from the settings file; each one found
// becomes its global, on exactly when its text trimmed of white space is "1".
LegacySettings take_legacy_settings(cvars::Cvars& store);
// Sets each global to its flag, in order; a failure is logged and the next one tried.
void seat_legacy_settings(quarnel_ui::script::UiScript& host, const LegacySettings& settings);

}  // namespace quarnel_app::vplates

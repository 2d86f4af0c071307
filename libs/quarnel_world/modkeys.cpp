/*
 * Tests a developer key chord against the current button state, and registers the SyntheticHold
 * resource when the plugin is built.
 */
#include "quarnel_world/modkeys.hpp"

#include "engine/app/app.hpp"

namespace quarnel_world::modkeys {

bool dev_chord(const engine::platform::ButtonInput<engine::platform::KeyCode>& keys, engine::platform::KeyCode key) {
    using K = engine::platform::KeyCode;
    const bool control = keys.pressed(K::ControlLeft) || keys.pressed(K::ControlRight);
    const bool shift = keys.pressed(K::ShiftLeft) || keys.pressed(K::ShiftRight);
    const bool alt = keys.pressed(K::AltLeft) || keys.pressed(K::AltRight);
    const bool os = keys.pressed(K::SuperLeft) || keys.pressed(K::SuperRight);
    // The modifiers may have been down for a while, but the key itself must be newly pressed, so
    // holding it does not repeat the chord.
    return control && shift && !alt && !os && keys.just_pressed(key);
}

void ModKeysPlugin::build(engine::App& app) { app.world().init_resource<SyntheticHold>(); }

}  // namespace quarnel_world::modkeys

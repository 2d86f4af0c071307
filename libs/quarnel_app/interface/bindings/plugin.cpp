/*
 * Wires the key bindings into the app: the nested layout plug-in, the dispatch and binding
 * resources, the window focus message and two Update steps. The dispatch pair runs chained inside
 * UiInput, and the drain step runs after that set, so it can pick up requests left there in the
 * same frame.
 */
#include "quarnel_app/interface/bindings/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"
#include "quarnel_app/session/bindings/layout.hpp"
#include "quarnel_app/session/bindings/store.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/ui_sets.hpp"

namespace quarnel_app::bindings {

void BindingsPlugin::build(engine::App& app) {
    app.add_plugin("quarnel_app::bindings::layout::plugin", &layout::plugin);
    app.init_resource<BindingDispatch>();
    app.init_resource<BindingsState>();
    app.init_resource<store::BindingFiles>();
    app.add_message<engine::platform::WindowFocused>();
    app.add_systems(engine::Update, engine::group(engine::system<&sync_dispatch>(),
                                                  engine::system<&latch_and_dispatch>())
                                        .chain()
                                        .in_set(UiInput)
                                        .in_set(BindingSet)
                                        .in_set(char_select::InWorldGated));
    // Left out of InWorldGated, so the conditions of that set do not hold it back.
    app.add_systems(engine::Update,
                    engine::system<&store::drain_binding_requests>().after(UiInput));
}

}  // namespace quarnel_app::bindings

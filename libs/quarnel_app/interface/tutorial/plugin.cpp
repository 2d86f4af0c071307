/*
 * Registers the tutorial state, its message and its systems, and fixes their order within a frame.
 * In Update, world entry comes before the cascade and the self watcher, and these two and the
 * window watcher come before the feed. Draining follows interface input, and leaving the world has
 * a system of its own.
 */
#include "quarnel_app/interface/tutorial/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/game/nameplates/input_hooks.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/tutorial/triggers.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::tutorial {

void TutorialPlugin::build(engine::App& app) {
    using engine::system;
    register_flag_handler(app);
    // Both resources are created once with the app, not per world entry, so their contents carry
    // over from one world to the next unless a system resets them.
    app.init_resource<Tutorials>();
    app.init_resource<WorldEnterCascade>();
    app.add_message<TutorialEvent>();
    app.add_systems(engine::Update, system<&take_input_hooks>("quarnel_app::tutorial::take_input_hooks")
                                        .after(player::PlayerControlSet));
    // With the cascade's own edge to feed_tutorials, this gives the chain enter, cascade, feed
    // within one frame. Without the edges the scheduler could run the cascade first, and it would
    // see the entry a frame late.
    app.add_systems(engine::Update, system<&on_world_enter>("quarnel_app::tutorial::on_world_enter")
                                        .before<&run_world_enter_cascade>()
                                        .before<&watch_self>());
    app.add_systems(engine::Update, system<&run_world_enter_cascade>("quarnel_app::tutorial::run_world_enter_cascade")
                                        .before<&feed_tutorials>());
    app.add_systems(engine::Update,
                    system<&watch_windows>("quarnel_app::tutorial::watch_windows").before<&feed_tutorials>());
    app.add_systems(engine::Update, system<&watch_self>("quarnel_app::tutorial::watch_self").before<&feed_tutorials>());
    // The condition gates this system alone: while the in-game interface is not up, the watchers
    // and the cascade still run, but nothing is fed.
    app.add_systems(engine::Update, system<&feed_tutorials>("quarnel_app::tutorial::feed_tutorials")
                                        .in_set(UiFeed)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    // Ordered only against UiInput here, and without the feed's condition, so it also runs while
    // the in-game interface is down.
    app.add_systems(engine::Update,
                    system<&drain_tutorials>("quarnel_app::tutorial::drain_tutorials").after(UiInput));
    // Runs once on the transition out of InWorld, not every frame.
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld),
                    system<&on_world_leave>("quarnel_app::tutorial::on_world_leave"));
}

}  // namespace quarnel_app::tutorial

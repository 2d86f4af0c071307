/*
 * Wires the small NPC and system dialogs into the app: it registers the server event handlers,
 * creates the resources and message queues those handlers and the systems share, then schedules
 * the systems. Within a frame, data runs from interface input through the drain systems, which sit
 * around the target update, while the feeds run in the UI feed set. The ordering constraints below
 * carry the meaning; systems without one between them may run in either order. Two exit systems
 * run when the in-world state is left.
 */
#include "quarnel_app/interface/ui_dialog_verbs/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/feed.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/meeting.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/poll.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/session.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_dialog_verbs {

void UiDialogVerbsPlugin::build(engine::App& app) {
    // 1. The seven server events.
    net::register_handlers(app);
    // 2. The five dialog states and the stone uses the click dispatch writes.
    app.init_resource<PetUnlearnState>();
    // These resources have no run condition of their own, so they exist before login and stay
    // after leaving the world; the exit systems below do the per-session cleanup.
    app.init_resource<InstanceBoot>();
    app.init_resource<AreaSpiritHealer>();
    app.init_resource<BattlefieldQueue>();
    app.init_resource<MeetingStone>();
    // The error keys and the spell visual message belong to other modules. They are registered
    // here too, so this plugin does not depend on those modules having been built first.
    app.init_resource<ui_action::UiErrorKeys>();
    app.add_message<MeetingStoneUse>();
    app.add_message<creature_anim::spell_visual::SpellKitFx>();
    // 3. The feeds, the spirit-healer poll and the interface's answers.
    app.add_systems(engine::Update,
                    ui_session::walk_away_system<PetUnlearnState>(
                        "quarnel_app::ui_session::close_npc_session_out_of_range<PetUnlearnState>")
                        .before<&feed_dialog_verbs>());
    // The walk-away check above runs before this feed, so an offer closed by distance is already
    // gone when the feed reads the state in the same frame.
    app.add_systems(engine::Update, engine::system<&feed_dialog_verbs>("quarnel_app::ui_dialog_verbs::feed_dialog_verbs")
                                        .in_set(UiFeed)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    // Running after the target update keeps the poll behind any change drain_latch_verbs makes,
    // since that system runs before the target update.
    app.add_systems(engine::Update,
                    engine::system<&poll_area_spirit_healer>("quarnel_app::ui_dialog_verbs::poll_area_spirit_healer")
                        .after(target::TargetUpdate)
                        .run_if(ui_script::lifecycle::ingame_ui_up())
                        .in_set(char_select::InWorldGated));
    // Ordered before the feed so that whatever entering the world sets up is visible to
    // feed_meeting_stone in that same frame.
    app.add_systems(engine::Update,
                    engine::system<&meeting_stone_enter_world>("quarnel_app::ui_dialog_verbs::meeting_stone_enter_world")
                        .in_set(UiFeed)
                        .in_set(char_select::InWorldGated)
                        .before<&feed_meeting_stone>());
    app.add_systems(engine::Update,
                    engine::system<&feed_meeting_stone>("quarnel_app::ui_dialog_verbs::feed_meeting_stone").in_set(UiFeed));
    // Both bounds matter: input must have queued the verbs first, and the target update must still
    // be ahead to see their effect this frame.
    app.add_systems(engine::Update, engine::system<&drain_latch_verbs>("quarnel_app::ui_dialog_verbs::drain_latch_verbs")
                                        .after(UiInput)
                                        .before(target::TargetUpdate));
    app.add_systems(engine::Update, engine::system<&drain_queue_verbs>("quarnel_app::ui_dialog_verbs::drain_queue_verbs")
                                        .after(UiInput));
    // Unlike the latch verbs, joins wait for the target update, so they work with this frame's
    // target and not the last one.
    app.add_systems(engine::Update,
                    engine::system<&drain_meeting_stone_joins>("quarnel_app::ui_dialog_verbs::drain_meeting_stone_joins")
                        .after(UiInput)
                        .after(target::TargetUpdate));
    // 4. Leaving the world.
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld),
                    engine::system<&meeting_stone_leave_world>("quarnel_app::ui_dialog_verbs::meeting_stone_leave_world"));
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld),
                    engine::system<&area_spirit_healer_leave_world>(
                        "quarnel_app::ui_dialog_verbs::area_spirit_healer_leave_world"));
}

}  // namespace quarnel_app::ui_dialog_verbs

/*
 * Wires the stable window into the app's Update schedule. The server handlers and the resources
 * are registered first, then the systems that share StableOpen. Those that follow the interface's
 * input are ordered after UiInput, so they see the input of the same frame.
 */
#include "quarnel_app/interface/ui_stable/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_stable/feed.hpp"
#include "quarnel_app/interface/ui_stable/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_stable/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_stable {

void UiStablePlugin::build(engine::App& app) {
    using engine::system;
    // Inside ui_stable a plain `net` names ui_stable::net, not the session's namespace.
    net::register_handlers(app);
    app.init_resource<StableOpen>();
    app.init_resource<StableErrors>();
    // What the systems read besides: the pet bar's pet, the window's model, where the lines go.
    app.init_resource<ui_pet::PetBar>();
    app.init_resource<portrait::StableBooth>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // The check reaches StableOpen through its NpcSession specialisation: npc() gives the master,
    // and close() clears the whole state. Running before feed_stable lets the feed see that
    // closure in the same frame.
    app.add_systems(engine::Update, ui_session::walk_away_system<StableOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<StableOpen>")
                                        .before<&feed_stable>());
    app.add_systems(engine::Update, system<&feed_stable>("quarnel_app::ui_stable::feed_stable").in_set(UiFeed));
    app.add_systems(engine::Update, system<&drain_stable>("quarnel_app::ui_stable::drain_stable").after(UiInput));
    app.add_systems(engine::Update, system<&feed_stable_booth>("quarnel_app::ui_stable::feed_stable_booth")
                                        .after(UiInput)
                                        .run_if(&stable_booth_wanted));
}

}  // namespace quarnel_app::ui_stable

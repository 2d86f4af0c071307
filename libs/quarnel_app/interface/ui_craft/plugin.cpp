/*
 * Sets up the craft window in the app: resources first, then the feed that pushes the open craft
 * line to the interface and the drain that carries out the interface's requests. Both systems run
 * in Update and read the shared CraftOpen, which the end of the session returns to its default.
 */
#include "quarnel_app/interface/ui_craft/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_craft/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_craft {

namespace {

namespace ev = quarnel_protocol::events;

// The end of the world session closes the window and forgets its craft type.
void on_session_end(engine::In<ev::SessionEvent> e, engine::ResMut<CraftOpen> open) {
    if (e->kind() != ev::SessionEventKind::Disconnected) return;
    // Compared through read access first, so a disconnect with no window open does not touch the
    // resource for writing.
    if (open.get() != CraftOpen{}) open.edit() = CraftOpen{};
}

}  // namespace

void UiCraftPlugin::build(engine::App& app) {
    using engine::system;
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(
        ev::SessionEventKind::Disconnected, "quarnel_app::ui_craft::on_session_end", &on_session_end);
    app.init_resource<CraftOpen>();
    // What the feed reads besides.
    app.init_resource<ui_action::PlayerActions>();
    app.init_resource<items::Items>();
    app.add_systems(engine::Update, system<&feed_craft>("quarnel_app::ui_craft::feed_craft").in_set(UnitFeed));
    app.add_systems(engine::Update, system<&drain_craft>("quarnel_app::ui_craft::drain_craft").after(UiInput));
}

}  // namespace quarnel_app::ui_craft

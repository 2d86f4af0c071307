/*
 * Registers the trade-skill window with the app: its resources, its systems and a handler that
 * empties the shared state on disconnect. In an update the opened line passes from
 * open_trade_skill to feed_trade_skill, while the interface's requests reach drain_trade_skill
 * after input.
 */
#include "quarnel_app/interface/ui_tradeskill/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_tradeskill/feed.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_tradeskill {

namespace {

namespace ev = quarnel_protocol::events;

// The end of the world session closes the window, forgets queued openers and stops the repeat.
void on_session_end(engine::In<ev::SessionEvent> e, engine::ResMut<TradeSkillOpens> opens,
                    engine::ResMut<TradeSkillOpen> open, engine::ResMut<TradeSkillRepeat> repeat) {
    if (e->kind() != ev::SessionEventKind::Disconnected) return;
    // Each resource is tested before edit(), so a disconnect with nothing open leaves all three
    // unedited. The feed later sees the empty line and sends the close event.
    if (!opens.get().spells.empty()) opens.edit().spells.clear();
    if (open.get().line) open.edit().line.reset();
    if (repeat.get() != TradeSkillRepeat{}) repeat.edit().clear();
}

}  // namespace

void UiTradeSkillPlugin::build(engine::App& app) {
    using engine::system;
    ::quarnel_app::net::handlers::NetHandlerApp(app).net_handler(
        ev::SessionEventKind::Disconnected, "quarnel_app::ui_tradeskill::on_session_end", &on_session_end);
    app.init_resource<TradeSkillOpens>();
    app.init_resource<TradeSkillOpen>();
    app.init_resource<TradeSkillRepeat>();
    // What the systems read besides.
    app.init_resource<ui_craft::CraftOpen>();
    // feed_trade_skill takes PlayerActions and Items as plain Res, not Option, so both must exist.
    app.init_resource<ui_action::PlayerActions>();
    app.init_resource<items::Items>();
    // The message may be registered already; the test avoids adding it a second time.
    if (!app.world().has_resource<engine::Messages<creature_anim::CastEvent>>())
        app.add_message<creature_anim::CastEvent>();
    app.add_systems(engine::Startup, system<&load_spell_focus>("quarnel_app::ui_tradeskill::load_spell_focus")
                                         .after(quarnel_assets::AssetSet));
    // Runs before the feed, so an opener's line is in the snapshot of the same update.
    app.add_systems(engine::Update, system<&open_trade_skill>("quarnel_app::ui_tradeskill::open_trade_skill")
                                        .before<&feed_trade_skill>());
    app.add_systems(engine::Update,
                    system<&feed_trade_skill>("quarnel_app::ui_tradeskill::feed_trade_skill").in_set(UnitFeed));
    app.add_systems(engine::Update,
                    system<&drain_trade_skill>("quarnel_app::ui_tradeskill::drain_trade_skill").after(UiInput));
}

}  // namespace quarnel_app::ui_tradeskill

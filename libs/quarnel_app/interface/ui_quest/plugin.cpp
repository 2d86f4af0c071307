#include "quarnel_app/interface/ui_quest/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_quest/feed.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/interface/ui_quest/lines.hpp"
#include "quarnel_app/interface/ui_quest/requests.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_quest/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_quest {

namespace {

// What a quest giver offers depends on standings: once a standing delta is stored every giver's
// status is worth asking again.
void ask_statuses_after_standings(engine::World& world) {
    if (auto* givers = world.res_mut<QuestGiver>()) givers->bump_status_epoch();
}

}  // namespace

void UiQuestPlugin::build(engine::App& app) {
    // 1. The server's events, and the information lines with their feed.
    net::register_handlers(app);
    lines::register_lines(app);
    // 2. The dialog's state; the quest markers may have made it already.
    app.init_resource<QuestGiver>();
    app.world().init_resource<::quarnel_app::net::StandingsSeam>().stored = &ask_statuses_after_standings;
    // 3. Walking away from the giver closes the dialog before the interface is fed.
    app.add_systems(engine::Update,
                    ui_session::walk_away_system<QuestGiver>(
                        "quarnel_app::ui_session::close_npc_session_out_of_range<QuestGiver>")
                        .before(UiFeed));
    // 4. The dialog shown to the interface, and the interface's answers after its input.
    app.init_resource<sound::message::MessageSounds>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.add_systems(engine::Update, engine::system<&feed_quest>("quarnel_app::ui_quest::feed_quest").in_set(UiFeed));
    app.add_systems(engine::Update, engine::system<&drain_quest>("quarnel_app::ui_quest::drain_quest").after(UiInput));
    // The quest log's header names, once the game data is open.
    app.add_systems(engine::Startup, engine::system<&load_quest_header_names>("quarnel_app::ui_quest::load_quest_header_names")
                                         .after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::ui_quest

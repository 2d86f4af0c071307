/*
 * Wires the quest log into the app: event handlers, resources, one start-up load and the per-frame
 * systems. Data flows in a loop through the QuestLog resource: network handlers fill its
 * templates, the feed builds the interface's log from them, and the drains carry the player's
 * requests back out or into the collapsed headers.
 */
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/clock.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/interface/ui_quest/lines.hpp"
#include "quarnel_app/interface/ui_quest_log/feed.hpp"
#include "quarnel_app/interface/ui_quest_log/requests.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_quest_log/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_quest_log {

void UiQuestLogPlugin::build(engine::App& app) {
    // Inside this namespace a bare net means ui_quest_log::net, not the session's.
    net::register_handlers(app);
    query_cache::register_owner<QuestLog>(app, "quarnel_app::query_cache::release_on_enter<QuestLog>");
    // The handlers and systems take QuestLog as a plain resource and not as an Option, so it has
    // to be registered here; the same holds for QuestLines, which feed_quest_log takes the same
    // way.
    app.init_resource<QuestLog>();
    // The accepted quests' lines; the quest-giver module shows them.
    app.init_resource<ui_quest::lines::QuestLines>();
    app.init_resource<sound::message::MessageSounds>();
    app.init_resource<ui_chat::feed::ChatLog>();
    // The load runs once and gives up quietly when the world assets are absent, so it must come
    // after the set that provides them; run earlier, it would leave the tag names out for good.
    app.add_systems(engine::Startup,
                    engine::system<&load_quest_tag_names>("quarnel_app::ui_quest_log::load_quest_tag_names")
                        .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update,
                    engine::system<&feed_quest_log>("quarnel_app::ui_quest_log::feed_quest_log").in_set(UnitFeed));
    app.add_systems(engine::Update,
                    engine::system<&feed_server_clock>("quarnel_app::ui_quest_log::feed_server_clock").in_set(UiFeed));
    // The three drains run after UiInput so that requests queued by this frame's input are taken
    // in the same frame. They need no order among themselves: each takes its own queue, and the
    // abandons read shown_slots while the collapses change only the collapsed names.
    app.add_systems(engine::Update,
                    engine::system<&drain_quest_log_abandons>("quarnel_app::ui_quest_log::drain_quest_log_abandons")
                        .after(UiInput));
    app.add_systems(engine::Update,
                    engine::system<&drain_quest_log_pushes>("quarnel_app::ui_quest_log::drain_quest_log_pushes")
                        .after(UiInput));
    app.add_systems(engine::Update,
                    engine::system<&drain_quest_log_collapses>("quarnel_app::ui_quest_log::drain_quest_log_collapses")
                        .after(UiInput));
}

}  // namespace quarnel_app::ui_quest_log

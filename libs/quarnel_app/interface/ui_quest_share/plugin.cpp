/*
 * Wires quest sharing into the application: event handlers that fill QuestShare, the resources,
 * and two Update systems, of which the feed runs in the UiFeed set and the drain after UiInput.
 */
#include "quarnel_app/interface/ui_quest_share/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_quest_share/feed.hpp"
#include "quarnel_app/interface/ui_quest_share/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_quest_share/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_quest_share {

void QuestSharePlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    // The handlers and both systems take QuestShare as a required parameter, not an Option, so it
    // must exist before they run.
    app.init_resource<QuestShare>();
    // Where the verdict lines go.
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    app.add_systems(engine::Update,
                    system<&feed_quest_share>("quarnel_app::ui_quest_share::feed_quest_share").in_set(UiFeed));
    // The order lets an accept queued during UiInput be sent in the same frame.
    app.add_systems(engine::Update,
                    system<&drain_quest_share>("quarnel_app::ui_quest_share::drain_quest_share").after(UiInput));
}

}  // namespace quarnel_app::ui_quest_share

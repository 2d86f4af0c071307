#include "quarnel_app/interface/ui_social/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_social/feed.hpp"
#include "quarnel_app/interface/ui_social/requests.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_social/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_social {

void UiSocialPlugin::build(engine::App& app) {
    // 1. The five server events.
    net::register_handlers(app);
    // 2. The lists, and what the feed's lines go through.
    app.init_resource<SocialState>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // 3. The feed and the interface's requests.
    app.add_systems(engine::Update, engine::system<&feed::feed_social>("quarnel_app::ui_social::feed::feed_social").in_set(UiFeed));
    app.add_systems(engine::Update,
                    engine::system<&feed::drain_social>("quarnel_app::ui_social::feed::drain_social").after(UiInput));
}

}  // namespace quarnel_app::ui_social

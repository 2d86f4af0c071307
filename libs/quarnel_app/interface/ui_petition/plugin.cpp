#include "quarnel_app/interface/ui_petition/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_petition/feed.hpp"
#include "quarnel_app/interface/ui_petition/requests.hpp"
#include "quarnel_app/interface/ui_petition/session.hpp"
#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_petition/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_petition {

void UiPetitionPlugin::build(engine::App& app) {
    // 1. The eight server events.
    net::register_handlers(app);
    // 2. Records asked and never answered are asked again after each world login.
    query_cache::register_owner<PetitionState>(app, "quarnel_app::query_cache::release_on_enter<PetitionState>");
    // 3. The registrar window and the charter; the handlers may have made them already.
    app.init_resource<GuildRegistrarState>();
    app.init_resource<PetitionState>();
    app.init_resource<ui_action::UiErrorKeys>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // 4. Walking away from the registrar closes it before the interface is fed; the feed, and the
    //    interface's requests after its input.
    app.add_systems(engine::Update,
                    ui_session::walk_away_system<GuildRegistrarState>(
                        "quarnel_app::ui_session::close_npc_session_out_of_range<GuildRegistrarState>")
                        .before<&feed::feed_petition>());
    app.add_systems(engine::Update,
                    engine::system<&feed::feed_petition>("quarnel_app::ui_petition::feed::feed_petition").in_set(UiFeed));
    app.add_systems(engine::Update,
                    engine::system<&feed::drain_petition>("quarnel_app::ui_petition::feed::drain_petition").after(UiInput));
}

}  // namespace quarnel_app::ui_petition

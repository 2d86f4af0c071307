#include "quarnel_app/interface/ui_mail/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_mail/feed.hpp"
#include "quarnel_app/interface/ui_mail/pending.hpp"
#include "quarnel_app/interface/ui_mail/requests.hpp"
#include "quarnel_app/interface/ui_mail/session.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_mail/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_mail {

void UiMailPlugin::build(engine::App& app) {
    // 1. Letter texts asked and never answered are asked again after each world login.
    query_cache::register_owner<MailOpen>(app, "quarnel_app::query_cache::release_on_enter<MailOpen>");
    // 2. The six server events.
    net::register_handlers(app);
    // 3. The mailbox and the new-mail countdown; the handlers may have made them already.
    app.init_resource<MailOpen>();
    app.init_resource<pending::MailPending>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // 4. Walking away from the mailbox closes it before the interface is fed; the feed; the
    //    interface's requests after its input; the next mail time asked at each world entry.
    app.add_systems(engine::Update, ui_session::walk_away_system<MailOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<MailOpen>")
                                        .before(UiFeed));
    app.add_systems(engine::Update,
                    engine::system<&feed_mail>("quarnel_app::ui_mail::feed_mail").in_set(UiFeed).after(UnitFeed));
    app.add_systems(engine::Update,
                    engine::system<&drain_mail>("quarnel_app::ui_mail::drain_mail").after(UiInput));
    app.add_message<::quarnel_app::net::EnteredWorldMessage>();
    app.add_systems(engine::Update, engine::system<&send_query_next_mail_time_on_enter>(
                                        "quarnel_app::ui_mail::send_query_next_mail_time_on_enter")
                                        .in_set(::quarnel_app::net::NetStage)
                                        .after(::quarnel_app::net::NetChain));
}

}  // namespace quarnel_app::ui_mail

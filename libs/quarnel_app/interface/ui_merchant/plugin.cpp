#include "quarnel_app/interface/ui_char/feed.hpp"
#include "quarnel_app/interface/ui_merchant/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_merchant/feed.hpp"
#include "quarnel_app/interface/ui_merchant/repair_feed.hpp"
#include "quarnel_app/interface/ui_merchant/requests.hpp"
#include "quarnel_app/game/ui_merchant/state.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_merchant/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_merchant {

void UiMerchantPlugin::build(engine::App& app) {
    // 1. The five server events.
    net::register_handlers(app);
    // 2. The closed window and the empty refusal queue; the handlers may have made them already.
    app.init_resource<MerchantOpen>();
    app.init_resource<MerchantErrors>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // 3. Walking away from the vendor closes it before the interface is fed; the vendor feed after
    //    the unit frames', the repair costs before the character sheet's, and the interface's vendor
    //    requests after its input. Each does nothing while no interface exists.
    app.add_systems(engine::Update, ui_session::walk_away_system<MerchantOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<MerchantOpen>")
                                        .before<&feed_merchant>());
    app.add_systems(engine::Update, engine::system<&feed_merchant>("quarnel_app::ui_merchant::feed_merchant")
                                        .in_set(UiFeed)
                                        .after(UnitFeed));
    app.add_systems(engine::Update, engine::system<&feed_repair_costs>("quarnel_app::ui_merchant::feed_repair_costs")
                                        .in_set(UiFeed)
                                        .before<&ui_char::feed_char>());
    app.add_systems(engine::Update,
                    engine::system<&drain_merchant>("quarnel_app::ui_merchant::drain_merchant").after(UiInput));
}

}  // namespace quarnel_app::ui_merchant

#include "quarnel_app/interface/ui_trade/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_app/interface/ui_trade/feed.hpp"
#include "quarnel_app/interface/ui_trade/requests.hpp"
#include "quarnel_app/interface/ui_trade/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_trade/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_trade {

void UiTradePlugin::build(engine::App& app) {
    // 1. The "BlockTrades" setting.
    app.add_observer("quarnel_app::ui_trade::on_cvar", &on_cvar);
    // 2. The three server events.
    net::register_handlers(app);
    // 3. The trade and the setting; the handlers also queue interface lines, and the feed reads the
    //    item templates.
    app.init_resource<TradeSession>();
    app.init_resource<BlockTrades>();
    app.init_resource<ui_action::UiErrorKeys>();
    app.init_resource<items::Items>();
    // 4. The feed after the unit feeds, with the answer and the purse trim before it; the
    //    interface's requests after its input.
    app.add_systems(
        engine::Update,
        engine::group(
            engine::system<&feed_trade>("quarnel_app::ui_trade::feed_trade").after(UnitFeed).in_set(UiFeed),
            engine::system<&answer_trade_request>("quarnel_app::ui_trade::answer_trade_request").before<&feed_trade>(),
            engine::system<&trim_offer_to_purse>("quarnel_app::ui_trade::trim_offer_to_purse")
                .after(UnitFeed)
                .before<&feed_trade>(),
            engine::system<&drain_trade>("quarnel_app::ui_trade::drain_trade").after(UiInput)));
}

}  // namespace quarnel_app::ui_trade

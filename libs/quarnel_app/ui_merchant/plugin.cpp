#include "quarnel_app/ui_merchant/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/ui_merchant/state.hpp"
#include "quarnel_app/ui_session/sessions.hpp"
#include "quarnel_app/ui_sets.hpp"
#include "quarnel_app/ui_merchant/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_merchant {

void UiMerchantPlugin::build(engine::App& app) {
    // 1. The five server events.
    net::register_handlers(app);
    // 2. The closed window and the empty refusal queue; the handlers may have made them already.
    app.init_resource<MerchantOpen>();
    app.init_resource<MerchantErrors>();
    // 3. Walking away from the vendor closes it before the interface is fed; the vendor feed after
    //    the unit frames', the repair costs before the character sheet's, and the interface's vendor
    //    requests after its input. Each does nothing while no interface exists.
    app.add_systems(engine::Update, ui_session::walk_away_system<MerchantOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<MerchantOpen>"));
}

}  // namespace quarnel_app::ui_merchant

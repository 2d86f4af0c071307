#include "quarnel_app/interface/ui_summon/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_summon/feed.hpp"
#include "quarnel_app/interface/ui_summon/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_summon/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_summon {

void UiSummonPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    app.init_resource<SummonState>();
    // What the systems read of the rest of the game; their own plug-ins may have made them already.
    app.init_resource<names::NameCache>();
    app.add_message<::quarnel_app::net::DisconnectedMessage>();
    app.add_systems(engine::Update, system<&end_session_summon>("quarnel_app::ui_summon::end_session_summon")
                                        .before<&feed_summon>());
    app.add_systems(engine::Update, system<&feed_summon>("quarnel_app::ui_summon::feed_summon").in_set(UiFeed));
    app.add_systems(engine::Update, system<&drain_summon>("quarnel_app::ui_summon::drain_summon").after(UiInput));
}

}  // namespace quarnel_app::ui_summon

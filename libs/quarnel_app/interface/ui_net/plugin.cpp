/*
 * Registers the latency feed in the Update schedule, inside the UiFeed set, under a name of its
 * own.
 */
#include "quarnel_app/interface/ui_net/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_net/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_net {

void UiNetPlugin::build(engine::App& app) {
    using engine::system;
    app.add_systems(engine::Update, system<&feed_net_stats>("quarnel_app::ui_net::feed_net_stats").in_set(UiFeed));
}

}  // namespace quarnel_app::ui_net

/*
 * Registers the follow memory and the two systems that use it.
 */
#include "quarnel_app/interface/ui_follow/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_follow/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_follow {

void UiFollowPlugin::build(engine::App& app) {
    using engine::system;
    // The memory lives in the app and not in the interpreter, so it outlasts one and lets the feed
    // notice a new session number.
    app.init_resource<FollowFeed>();
    app.add_systems(engine::Update, system<&feed_follow>("quarnel_app::ui_follow::feed_follow").in_set(UiFeed));
    app.add_systems(engine::Update, system<&drain_follow>("quarnel_app::ui_follow::drain_follow").after(UiInput));
}

}  // namespace quarnel_app::ui_follow

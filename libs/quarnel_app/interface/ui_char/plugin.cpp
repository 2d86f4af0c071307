#include "quarnel_app/interface/ui_char/plugin.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/ui_char/feed.hpp"
#include "quarnel_app/interface/ui_char/skills.hpp"
#include "quarnel_app/interface/ui_items/feed.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/session/ui_sets.hpp"

namespace quarnel_app::ui_char {

void UiCharPlugin::build(engine::App& app) {
    using engine::system;
    app.init_resource<CharFeedState>();
    // The sheet's snapshots, before the containers that show the same items; the skill-up lines and
    // the skill rows beside them. None feeds a half-built or absent in-game interface.
    app.add_systems(engine::Update,
                    engine::group(system<&feed_char>("quarnel_app::ui_char::feed_char")
                                      .before<&ui_items::feed::feed_containers>(),
                                  system<&watch_skill_ups>("quarnel_app::ui_char::watch_skill_ups"),
                                  system<&feed_skills>("quarnel_app::ui_char::feed_skills"))
                        .in_set(UiFeed)
                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    // The abandon requests, once the interface's input has run.
    app.add_systems(engine::Update,
                    system<&drain_skill_abandons>("quarnel_app::ui_char::drain_skill_abandons").after(UiInput));
}

}  // namespace quarnel_app::ui_char

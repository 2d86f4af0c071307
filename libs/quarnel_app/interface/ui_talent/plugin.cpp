/*
 * Schedules the table loader once at start-up, and the page feed and the learn drain in every
 * Update.
 */
#include "quarnel_app/interface/ui_talent/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_talent/feed.hpp"
#include "quarnel_app/interface/ui_talent/learn.hpp"
#include "quarnel_app/interface/ui_talent/talents.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_talent {

void UiTalentPlugin::build(engine::App& app) {
    using engine::system;
    // The loader needs the world assets in place: it gives up without them and is not run again.
    app.add_systems(engine::Startup,
                    system<&load_talents>("quarnel_app::ui_talent::load_talents").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, system<&feed_talents>("quarnel_app::ui_talent::feed_talents").in_set(UnitFeed));
    // After the input, so learn calls it triggers can go out in the same frame.
    app.add_systems(engine::Update,
                    system<&drain_talent_learns>("quarnel_app::ui_talent::drain_talent_learns").after(UiInput));
}

}  // namespace quarnel_app::ui_talent

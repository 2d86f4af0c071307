/*
 * Adds the pet statistics feed to Update as a member of both UnitFeed and PetSnapshot, so whatever
 * is ordered against either set is ordered against this feed too.
 */
#include "quarnel_app/interface/ui_pet_stats/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_pet_stats/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_pet_stats {

void UiPetStatsPlugin::build(engine::App& app) {
    app.add_systems(engine::Update, engine::system<&feed_pet_stats>("quarnel_app::ui_pet_stats::feed_pet_stats")
                                        .in_set(UnitFeed)
                                        .in_set(PetSnapshot));
}

}  // namespace quarnel_app::ui_pet_stats

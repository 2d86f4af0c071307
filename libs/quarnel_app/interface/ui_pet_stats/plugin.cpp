#include "quarnel_app/interface/ui_pet_stats/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/feed.hpp"
#include "quarnel_app/interface/ui_pet_stats/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_pet_stats {

void UiPetStatsPlugin::build(engine::App& app) {
    // The pet bar holds which pet the panel shows.
    app.init_resource<ui_pet::PetBar>();
    app.add_systems(engine::Update, engine::system<&feed_pet_stats>("quarnel_app::ui_pet_stats::feed_pet_stats")
                                        .in_set(UnitFeed)
                                        .in_set(PetSnapshot));
    // The pet bar reads the frame's pet after the panel has looked at it.
    app.configure_sets(engine::Update, engine::sets({PetSnapshot}).before<&ui_pet::bar::feed_pet_bar>());
}

}  // namespace quarnel_app::ui_pet_stats

/*
 * Adds the pet doll feed to the Update schedule inside the UnitFeed set, with no further ordering
 * of its own.
 */
#include "quarnel_app/interface/ui_pet_doll/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_pet_doll/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_pet_doll {

void UiPetDollPlugin::build(engine::App& app) {
    app.add_systems(engine::Update,
                    engine::system<&feed_pet_doll>("quarnel_app::ui_pet_doll::feed_pet_doll").in_set(UnitFeed));
}

}  // namespace quarnel_app::ui_pet_doll

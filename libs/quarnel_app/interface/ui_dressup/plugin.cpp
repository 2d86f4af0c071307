#include "quarnel_app/interface/ui_dressup/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/portrait/dressup.hpp"
#include "quarnel_app/interface/ui_dressup/feed.hpp"
#include "quarnel_app/interface/ui_dressup/room.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_dressup {

void DressUpUiPlugin::build(engine::App& app) {
    app.init_resource<DressUpRoom>();
    // What the feed writes beside its own state: the preview it dresses and the guild records the
    // emblem comes from.
    app.init_resource<portrait::dressup::DressUpPreview>();
    app.init_resource<ui_guild::GuildState>();
    app.add_systems(engine::Update,
                    engine::system<&feed_dressup>("quarnel_app::ui_dressup::feed_dressup").in_set(UiFeed));
}

}  // namespace quarnel_app::ui_dressup

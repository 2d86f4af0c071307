#include "quarnel_app/interface/ui_cast/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_cast/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_cast {

void UiCastPlugin::build(engine::App& app) {
    app.init_resource<CastBarFeed>();
    // With the unit feeds, after the local self-cancel, so that the edges a cancel pushes are fired
    // in its frame.
    app.add_systems(engine::Update, engine::system<&feed_cast_bar>("quarnel_app::ui_cast::feed_cast_bar")
                                        .in_set(UnitFeed)
                                        .after(spell::LocalCancel));
}

}  // namespace quarnel_app::ui_cast

#include "quarnel_app/interface/ui_shapeshift/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/ui_aura/plugin.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_shapeshift/feed.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_shapeshift {

void UiShapeshiftPlugin::build(engine::App& app) {
    // The bar is told before the cooldown and aura events fire, so the interface's handlers of
    // either read this frame's buttons.
    app.add_systems(engine::Update,
                    engine::system<&feed_shapeshift_bar>("quarnel_app::ui_shapeshift::feed_shapeshift_bar")
                        .in_set(UnitFeed)
                        .before(ui_action::CooldownEvents)
                        .before(ui_aura::AuraEvents));
}

}  // namespace quarnel_app::ui_shapeshift

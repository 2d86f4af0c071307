#include "quarnel_app/ui_tooltip/plugin.hpp"

#include "quarnel_app/ui_sets.hpp"
#include "quarnel_app/ui_tooltip/mouseover.hpp"

namespace quarnel_app::ui_tooltip {

void UiTooltipPlugin::build(engine::App& app) {
    using engine::system;
    // The mouse-over follows the unit feeds' views of this frame; UnitFeed runs only while the
    // in-game interface is up.
    app.add_systems(engine::Update, system<&drive_mouseover_tooltip>("quarnel_app::ui_tooltip::drive_mouseover_tooltip")
                                        .in_set(UnitFeed));
    // The spell tooltip feed joins here: feed_spell_tooltips in UiFeed with ingame_ui_up.
}

}  // namespace quarnel_app::ui_tooltip

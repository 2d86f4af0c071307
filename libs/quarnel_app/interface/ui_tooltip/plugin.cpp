#include "quarnel_app/interface/ui_tooltip/plugin.hpp"

#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_tooltip/mouseover.hpp"
#include "quarnel_app/interface/ui_tooltip/spell_feed.hpp"
#include "quarnel_app/interface/ui_trainer/feed.hpp"
#include "quarnel_app/interface/ui_quest/feed.hpp"

namespace quarnel_app::ui_tooltip {

void UiTooltipPlugin::build(engine::App& app) {
    using engine::system;
    // The mouse-over follows the unit feeds' views of this frame; UnitFeed runs only while the
    // in-game interface is up.
    app.add_systems(engine::Update, system<&drive_mouseover_tooltip>("quarnel_app::ui_tooltip::drive_mouseover_tooltip")
                                        .in_set(UnitFeed));
    // The spell tooltip views the interface asks for or may show, after the trainer and quest feeds
    // have published the spells their windows list this frame.
    app.add_systems(engine::Update, system<&spell_feed::feed_spell_tooltips>("quarnel_app::ui_tooltip::feed_spell_tooltips")
                                        .in_set(UiFeed)
                                        .after(ui_trainer::TrainerFeed)
                                        .after<&ui_quest::feed_quest>()
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
}

}  // namespace quarnel_app::ui_tooltip

/*
 * Creates the memo resource and registers the reputation feed in the UiFeed set of Update. The run
 * condition is checked before the feed, which is skipped while the in-game interface is not up.
 */
#include "quarnel_app/ui_sheet/plugin.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/ui_sets.hpp"
#include "quarnel_app/ui_sheet/feeds.hpp"

namespace quarnel_app::ui_sheet {

void UiSheetPlugin::build(engine::App& app) {
    using engine::system;
    app.init_resource<SheetFeedMemos>();
    // The reputation rows.
    app.add_systems(engine::Update, system<&feed_reputation>("quarnel_app::ui_sheet::feed_reputation")
                                        .in_set(UiFeed)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
}

}  // namespace quarnel_app::ui_sheet

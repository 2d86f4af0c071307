#include "quarnel_app/interface/ui_loot_roll/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/interface/ui_loot_roll/feed.hpp"
#include "quarnel_app/interface/ui_loot_roll/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_loot_roll/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_loot_roll {

void UiLootRollPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    app.init_resource<LootRolls>();
    // What the feed reads of the rest of the game; their own plug-ins may have made them already.
    app.init_resource<items::Items>();
    app.init_resource<names::NameCache>();
    app.init_resource<ui_loot::LootConfig>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.add_systems(engine::Update,
                    system<&feed_loot_rolls>("quarnel_app::ui_loot_roll::feed_loot_rolls").in_set(UiFeed));
    app.add_systems(engine::Update,
                    system<&drain_loot_rolls>("quarnel_app::ui_loot_roll::drain_loot_rolls").after(UiInput));
}

}  // namespace quarnel_app::ui_loot_roll

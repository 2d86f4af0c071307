/*
 * Sets up the text reader: the page-text handler, the page cache with its owner registration, the
 * open reader's state, and the two systems that feed the interface and drain its requests.
 */
#include "quarnel_app/interface/ui_item_text/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_app/interface/ui_item_text/feed.hpp"
#include "quarnel_app/game/ui_item_text/state.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_item_text/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_item_text {

void UiItemTextPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    query_cache::register_owner<query_cache::PageTexts>(app, "quarnel_app::query_cache::release_on_enter<PageTexts>");
    app.init_resource<ItemTextOpen>();
    // Both systems take PageTexts as a required resource, not an optional one, so it has to exist
    // before they run.
    app.init_resource<query_cache::PageTexts>();
    app.add_systems(engine::Update,
                    system<&feed_item_text>("quarnel_app::ui_item_text::feed_item_text").in_set(UiFeed));
    // Running after UiInput lets the drain pick up page turns and closes made by this frame's
    // input.
    app.add_systems(engine::Update,
                    system<&drain_item_text>("quarnel_app::ui_item_text::drain_item_text").after(UiInput));
}

}  // namespace quarnel_app::ui_item_text

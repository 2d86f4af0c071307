/*
 * Hooks the spellbook into the application: a queue for learned spells, a start-up load of the
 * skill lines and a feed on every update.
 */
#include "quarnel_app/interface/ui_spellbook/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_spellbook/feed.hpp"
#include "quarnel_app/game/ui_spellbook/learned_in_tab.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_spellbook {

void UiSpellbookPlugin::build(engine::App& app) {
    using engine::system;
    // Created while the plug-in is built, so the queue exists before the first system runs.
    app.init_resource<LearnedInTab>();
    app.add_systems(engine::Startup,
                    system<&load_skill_lines>("quarnel_app::ui_spellbook::load_skill_lines").after(quarnel_assets::AssetSet));
    // The order lets the systems in CooldownEvents run with this frame's book already in the host.
    app.add_systems(engine::Update, system<&feed_spellbook>("quarnel_app::ui_spellbook::feed_spellbook")
                                        .in_set(UnitFeed)
                                        .before(ui_action::CooldownEvents));
}

}  // namespace quarnel_app::ui_spellbook

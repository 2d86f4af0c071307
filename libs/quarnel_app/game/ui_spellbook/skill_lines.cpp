/*
 * Reads the skill-line catalog through the world assets' file chain and publishes it as a resource
 * only after the whole load has succeeded, so a reader that finds the resource can rely on a
 * complete catalog.
 */
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_spellbook {

void load_skill_lines(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::skill_lines::load_skill_line_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("ui_spellbook: SkillLine.dbc failed to load — every spell falls into one fallback tab: {}",
                          catalog.error().to_string());
        return;
    }
    // Logged before the insert, because the next line moves the catalog away.
    engine::log::info("ui_spellbook: {} skill line(s) in the tab catalog", catalog->lines().size());
    commands.insert_resource(SkillLines{std::move(*catalog)});
}

}  // namespace quarnel_app::ui_spellbook

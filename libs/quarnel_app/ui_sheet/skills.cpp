// The installation's skill tables, read once at start-up.
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/ui_sheet/plugin.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/skill_lines.hpp"

namespace quarnel_app::ui_sheet {

// Without assets or an open chain this returns silently; a failed load is logged. Neither path
// creates SkillTables here.
void load_skill_tables(engine::World& world) {
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::skill_lines::load_skill_line_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("ui_sheet: the skill tables failed to load, the skill panel stays empty: {}",
                          catalog.error().to_string());
        return;
    }
    // The resource is created or fetched only once the catalogue has loaded, so a failed load
    // cannot replace tables that are already there.
    world.init_resource<SkillTables>().catalog = std::move(*catalog);
}

}  // namespace quarnel_app::ui_sheet

// The skill-line catalog (SkillLine.dbc with its ability, category and race/class tables) as a
// resource, loaded once at start-up; absent for the whole run when it could not be read, and every
// reader then knows no skill line.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/skill_lines.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_spellbook {

struct SkillLines {
    quarnel_formats::skill_lines::SkillLineCatalog catalog;
};

// Start-up, after the world assets: reads the catalog and inserts `SkillLines`; a table that cannot
// be read is warned about and the resource stays absent. Without game data it does nothing.
void load_skill_lines(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_spellbook

// The talent tables (TalentTab.dbc and Talent.dbc) as a resource, read once at start-up; absent for
// the whole run when they could not be read, and the talent window then shows nothing. The spell
// tooltips read the same resource for the talents' rank spells.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/interface/ui_spellbook/talents.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_talent {

using Talents = ui_spellbook::Talents;

// Start-up, after the world assets: reads the tables and inserts `Talents`; tables that cannot be
// read are warned about and the resource stays absent. Without game data it does nothing.
void load_talents(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_talent

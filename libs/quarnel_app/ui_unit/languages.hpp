// The race default languages (Languages.dbc with ChrRaces.dbc), loaded once after start-up; absent
// without game data.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/languages.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_unit {

struct DefaultLanguagesRes {
    quarnel_formats::languages::DefaultLanguages table;
};

// Start-up, after the world assets: reads the table and inserts it; a table that cannot be read is
// warned about and stays absent, so every default-language name is empty.
void load_default_languages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_unit

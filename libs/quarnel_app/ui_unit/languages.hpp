// The race default languages (Languages.dbc with ChrRaces.dbc), loaded once after start-up; absent
// without game data.
#pragma once

#include "quarnel_formats/languages.hpp"

namespace quarnel_app::ui_unit {

struct DefaultLanguagesRes {
    quarnel_formats::languages::DefaultLanguages table;
};

}  // namespace quarnel_app::ui_unit

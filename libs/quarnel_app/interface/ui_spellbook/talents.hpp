// The talent tables (TalentTab.dbc and Talent.dbc) as a resource; absent when they could not be read.
#pragma once

#include "quarnel_formats/talents.hpp"

namespace quarnel_app::ui_spellbook {

struct Talents {
    quarnel_formats::talents::TalentCatalog catalog;
};

}  // namespace quarnel_app::ui_spellbook

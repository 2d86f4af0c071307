// The talent frame's pages of one race and class: the tabs with the points spent in each, and every
// talent with its place, rank, prerequisites, requirement lines and learnability, built from the
// talent tables and the spells the player knows. No world access.
#pragma once

#include <cstdint>
#include <set>

#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/talents.hpp"
#include "quarnel_ui/script/talent/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_talent {

using quarnel_formats::talents::Talent;
using quarnel_formats::talents::TalentCatalog;
using quarnel_ui::script::talent::TalentUiState;
using quarnel_ui::script::talent::TalentView;

// The highest rank (1-5) whose rank spell is known; 0 when none is. Ranks need not be learned in a
// row: knowing only the third rank's spell is rank 3.
[[nodiscard]] uint32_t rank_of(const Talent& talent, const std::set<uint32_t>& known);

// What the pages are built for: the player's race and class and the points he has to spend.
struct PageOwner {
    uint32_t race = 0;
    uint32_t cls = 0;
    uint32_t talent_points = 0;     // unspent
    uint32_t free_professions = 0;  // professions he can still learn
};

// The pages of the owner's class and race, tabs in table order and talents in catalog order. The
// tooltip lines come from the interface's strings through `global`; a missing string drops its line.
[[nodiscard]] TalentUiState build_pages(const TalentCatalog& talents, const std::set<uint32_t>& known,
                                        const quarnel_formats::spells::SpellCatalog& spells, const PageOwner& owner,
                                        const quarnel_ui::strings::Lookup& global);

}  // namespace quarnel_app::ui_talent

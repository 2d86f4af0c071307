// The spell visual catalogs of the running program (visuals, kits, effect models, chain effects).
// Absent when the tables could not be read, which switches off every effect that needs them.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_app::creature_anim::spell_visual {

struct SpellVisuals {
    quarnel_formats::spell_visual::SpellVisualCatalog catalog;

    const quarnel_formats::spell_visual::SpellVisualCatalog& operator*() const { return catalog; }
    const quarnel_formats::spell_visual::SpellVisualCatalog* operator->() const { return &catalog; }
};

// The visual nodes of the auras on a unit, newest first. Only the animation-rate nodes (an aura
// that slows or freezes the unit's animation) are kept so far.
struct AuraNodes {
    std::vector<std::pair<uint32_t, float>> anim_rate;  // (aura spell, rate)

    [[nodiscard]] bool has_anim_rate() const { return !anim_rate.empty(); }
};

}  // namespace quarnel_app::creature_anim::spell_visual

namespace quarnel_app::creature_anim {
using spell_visual::AuraNodes;
}

// The spell visual catalogs of the running program (visuals, kits, effect models, chain effects).
// Absent when the tables could not be read, which switches off every effect that needs them.
#pragma once

#include <cstdint>

#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_app::creature_anim::spell_visual {

struct SpellVisuals {
    quarnel_formats::spell_visual::SpellVisualCatalog catalog;

    const quarnel_formats::spell_visual::SpellVisualCatalog& operator*() const { return catalog; }
    const quarnel_formats::spell_visual::SpellVisualCatalog* operator->() const { return &catalog; }
};

}  // namespace quarnel_app::creature_anim::spell_visual

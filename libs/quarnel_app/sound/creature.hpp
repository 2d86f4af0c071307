// The creature voices: the sound sets of CreatureSoundData as the displays and models name them.
// Inserted only when the tables loaded; the combat and footstep sounds read it too.
#pragma once

#include "quarnel_formats/creature_tables.hpp"

namespace quarnel_app::sound::creature {

struct CreatureVoices {
    quarnel_formats::creature_sound::CreatureVoiceCatalog catalog;
};

}  // namespace quarnel_app::sound::creature

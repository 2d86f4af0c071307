// The client tables the start-up catalogs read, with the column count of each, for the catalog
// fuzz target and the seeds the fixture writers make for it.
#pragma once

#include <cstdint>
#include <utility>

namespace quarnel_fuzz {

// Pairs each client table's name with its column count, and both the fuzz target and the seed
// writer index it by position. The target builds a one-row file of that width for each entry, then
// lets the first input byte modulo the entry count pick the one to replace. The seed writer stores
// the entry's index as that first byte, so reordering or inserting entries makes saved inputs aim
// at other tables. A count of 1, as for TerrainTypeSounds, leaves no second column, so the seed
// writer then skips its text cell.
inline constexpr std::pair<const char*, uint32_t> kCatalogTables[] = {
    {"Light", 12}, {"LightIntBand", 34}, {"LightFloatBand", 34}, {"LightParams", 9}, {"LightSkybox", 2},
    {"CreatureModelData", 16}, {"CreatureDisplayInfo", 12}, {"CreatureDisplayInfoExtra", 19}, {"CharSections", 10},
    {"SoundEntries", 29}, {"CreatureFamily", 18}, {"ItemPetFood", 10}, {"CreatureType", 11},
    {"CreatureSoundData", 30}, {"AnimationData", 7}, {"GameObjectDisplayInfo", 12}, {"EnvironmentalDamage", 3},
    {"FactionTemplate", 14}, {"Faction", 37}, {"FactionGroup", 12}, {"ChrRaces", 29}, {"EmotesText", 19},
    {"EmotesTextSound", 5}, {"Emotes", 7}, {"EmotesTextData", 10}, {"Languages", 10}, {"LanguageWords", 3},
    {"TaxiNodes", 16}, {"TaxiPath", 4}, {"TaxiPathNode", 9}, {"TransportAnimation", 7}, {"WorldMapContinent", 13},
    {"WorldMapArea", 8}, {"WorldMapOverlay", 17}, {"AreaPOI", 29}, {"WorldStateUI", 39}, {"ChatChannels", 21},
    {"Cfg_Categories", 11}, {"SpamMessages", 2}, {"ChatProfanity", 2}, {"GameTips", 10}, {"QuestInfo", 10},
    {"QuestSort", 10}, {"AreaTable", 25}, {"LoadingScreens", 3}, {"ServerMessages", 10}, {"Exhaustion", 15},
    {"GMTicketCategory", 10}, {"Map", 42}, {"WMOAreaTable", 20}, {"AreaTrigger", 10}, {"ChrClasses", 17},
    {"PetLoyalty", 10}, {"PetPersonality", 19}, {"UnitBloodLevels", 4}, {"UnitBlood", 10}, {"ZoneMusic", 8},
    {"ZoneIntroMusicTable", 5}, {"SoundAmbience", 3}, {"GroundEffectTexture", 7}, {"TerrainType", 6},
    {"FootstepTerrainLookup", 5}, {"FootprintTextures", 2}, {"TerrainTypeSounds", 1}, {"DeathThudLookups", 5},
    {"CameraShakes", 8}, {"SpellEffectCameraShakes", 4}, {"SoundProviderPreferences", 24}, {"SoundWaterType", 4},
    {"VocalUISounds", 7}, {"NPCSounds", 5}, {"CinematicSequences", 10}, {"CinematicCamera", 7},
    {"CharHairGeosets", 6}, {"CharacterFacialHairStyles", 9}, {"HelmetGeosetVisData", 6},
};
// Taken from the array so that the modulo always stays in range. With 76 entries, first bytes 1
// and 77 both select LightIntBand. Seeds store the index in one byte, so the list must not grow
// past 256 entries.
inline constexpr size_t kCatalogTableCount = std::size(kCatalogTables);

}  // namespace quarnel_fuzz

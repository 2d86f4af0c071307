// One start-up over one fixture chain builds every catalog of the character, creature, sound,
// world and interface tables; each table holds one plain row (the character creation catalog,
// which refuses anything short of the shipped facts, loads its complete set in its own test).
#include <gtest/gtest.h>

#include "quarnel_formats/area_sound.hpp"
#include "quarnel_formats/characters/geosets.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_formats/cinematics.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/game_sound_tables.hpp"
#include "quarnel_formats/ground_sounds.hpp"
#include "quarnel_formats/unit_blood.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_formats/creatures.hpp"
#include "quarnel_formats/elevators.hpp"
#include "quarnel_formats/emotes.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_formats/languages.hpp"
#include "quarnel_formats/light.hpp"
#include "quarnel_formats/sound_entries.hpp"
#include "quarnel_formats/taxi.hpp"
#include "quarnel_formats/world_map.hpp"
#include "quarnel_formats/world_state.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_formats;

// A table of `fields` columns with one row whose id is 1 and every other field 0.
std::vector<uint8_t> one_row(uint32_t fields) {
    quarnel_fixtures::DbcWriter w(fields);
    // One cell is enough for any width, because the writer fills the columns a row leaves out: the
    // 1-column table is filled by the id alone, while the 42-column Map table gets the id and 41
    // zeros.
    w.row({1});
    return w.bytes();
}

// A pass means that each loader accepted its input and no more: the loaded contents are not looked
// at, so a loader that returned an empty catalog would pass here too. What a catalog holds is a
// matter for tests of its own, such as those for character sections and geosets.
TEST(CatalogStartup, EveryCatalogLoadsFromOneChain) {
    // Each pair is a table's bare name and the number of columns to write for it. The row is built
    // from this number alone, so a column past it does not exist in the fixture. All rows share id
    // 1 while their other columns are 0, so a column that refers to another table by id does not
    // meet that table's row. A loader passes here if it accepts such unmatched references or does
    // not follow them.
    const std::vector<std::pair<const char*, uint32_t>> tables = {
        {"Light", 12},
        {"LightIntBand", 34},
        {"LightFloatBand", 34},
        {"LightParams", 9},
        {"LightSkybox", 2},
        {"CreatureModelData", 16},
        {"CreatureDisplayInfo", 12},
        {"CreatureDisplayInfoExtra", 19},
        {"CharSections", 10},
        {"SoundEntries", 29},
        {"CreatureFamily", 18},
        {"ItemPetFood", 10},
        {"CreatureType", 11},
        {"CreatureSoundData", 30},
        {"AnimationData", 7},
        {"GameObjectDisplayInfo", 12},
        {"EnvironmentalDamage", 3},
        {"FactionTemplate", 14},
        {"Faction", 37},
        {"FactionGroup", 12},
        {"ChrRaces", 29},
        {"EmotesText", 19},
        {"EmotesTextSound", 5},
        {"Emotes", 7},
        {"EmotesTextData", 10},
        {"Languages", 10},
        {"LanguageWords", 3},
        {"TaxiNodes", 16},
        {"TaxiPath", 4},
        {"TaxiPathNode", 9},
        {"TransportAnimation", 7},
        {"WorldMapContinent", 13},
        {"WorldMapArea", 8},
        {"WorldMapOverlay", 17},
        {"AreaPOI", 29},
        {"WorldStateUI", 39},
        {"ChatChannels", 21},
        {"Cfg_Categories", 11},
        {"SpamMessages", 2},
        {"ChatProfanity", 2},
        {"GameTips", 10},
        {"QuestInfo", 10},
        {"QuestSort", 10},
        {"AreaTable", 25},
        {"LoadingScreens", 3},
        {"ServerMessages", 10},
        {"Exhaustion", 15},
        {"GMTicketCategory", 10},
        {"Map", 42},
        {"WMOAreaTable", 20},
        {"AreaTrigger", 10},
        {"ChrClasses", 17},
        {"PetLoyalty", 10},
        {"PetPersonality", 19},
        {"UnitBloodLevels", 4},
        {"UnitBlood", 10},
        {"ZoneMusic", 8},
        {"ZoneIntroMusicTable", 5},
        {"SoundAmbience", 3},
        {"GroundEffectTexture", 7},
        {"TerrainType", 6},
        {"FootstepTerrainLookup", 5},
        {"FootprintTextures", 2},
        {"TerrainTypeSounds", 1},
        {"DeathThudLookups", 5},
        {"CameraShakes", 8},
        {"SpellEffectCameraShakes", 4},
        {"SoundProviderPreferences", 24},
        {"SoundWaterType", 4},
        {"VocalUISounds", 7},
        {"NPCSounds", 5},
        {"CinematicSequences", 10},
        {"CinematicCamera", 7},
        {"CharHairGeosets", 6},
        {"CharacterFacialHairStyles", 9},
        {"HelmetGeosetVisData", 6},
    };
    // The whole list is gathered first, since the chain fixture takes its files in one go at
    // construction.
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (const auto& [name, fields] : tables) {
        // The bare name gains its folder and extension here: the pair Light and 12 becomes
        // DBFilesClient\Light.dbc, holding one row of 12 columns. The doubled backslash in the
        // literal is a single separator in the name.
        files.emplace_back(fmt::format("DBFilesClient\\{}.dbc", name), one_row(fields));
    }
    // This entry is text and not a table, so one_row cannot make it: it is one line with a path, a
    // tab and a file name.
    files.emplace_back("textures\\Minimap\\md5translate.trs", quarnel_fixtures::text_bytes("Azeroth\\map1_1.blp\tx.blp\n"));
    // The body is the single byte x, which is no image. The entry puts an icon's name into the
    // chain, and a loader that tried to decode its pixels would have nothing to work with.
    files.emplace_back("Interface\\Icons\\Spell_Holy_Heal.blp", quarnel_fixtures::text_bytes("x"));
    // A local of the test body, so the fixture stays alive until the last check has run; the chain
    // used below is obtained from it.
    quarnel_fixtures::MemoryChain data(files);
    // Bound as const, so every loader below works on one shared chain that it can read but not
    // change through this name.
    const auto& c = data.chain();

    // Generic because the loaders return results of different types. It needs just has_value and
    // an error that can be turned into text.
    auto check = [](const auto& result, const char* what) {
        // EXPECT and not ASSERT, so one failing catalog does not stop the others and a single run
        // lists all that fail. The streamed text is evaluated only when the check fails, which
        // matters because a result that holds a value has no error to ask for. The label tells
        // which catalog the error belongs to.
        EXPECT_TRUE(result.has_value()) << what << ": " << result.error().to_string();
    };
    // The order of the checks carries no meaning: each call gets the same chain and its result is
    // dropped after the check, so no loader receives what another one built.
    check(light::LightCatalog::load(c), "light");
    check(creatures::load_creature_catalog(c), "creatures");
    check(characters::sections::CharSections::load(c), "char sections");
    check(sound_entries::load_sound_kit_catalog(c), "sound kits");
    check(creature_families::load_creature_families(c), "families");
    check(creature_families::load_pet_food_names(c), "pet food");
    check(creature_types::load_creature_type_flags(c), "creature types");
    check(creature_sound::load_creature_voice_catalog(c), "voices");
    check(anim_data::load_anim_data_catalog(c), "anim data");
    check(gameobjects::load_gameobject_catalog(c), "gameobjects");
    check(gameobjects::load_gameobject_sounds(c), "gameobject sounds");
    check(environmental_damage::load_environmental_damage(c), "environmental damage");
    check(factions::load_faction_catalog(c), "factions");
    check(race_pvp_team::load_race_pvp_teams(c), "race teams");
    check(emotes::load_emote_sound_catalog(c), "emotes");
    check(emote_text::load_emote_text_catalog(c), "emote texts");
    check(languages::load_languages(c), "languages");
    check(languages::load_default_languages(c), "default languages");
    check(languages::load_language_words(c), "language words");
    check(taxi::load_taxi_nodes(c), "taxi nodes");
    check(taxi::load_taxi_paths(c), "taxi paths");
    check(taxi::load_taxi_path_nodes(c), "taxi path nodes");
    check(elevators::load_elevator_paths(c), "elevators");
    check(world_map_continent::load_world_map_continent_catalog(c), "continents");
    check(world_map_area::load_world_map_area_catalog(c), "world map areas");
    check(world_map_overlay::load_world_map_overlay_catalog(c), "overlays");
    check(area_poi::load_area_poi_catalog(c), "points of interest");
    check(world_state_ui::load_world_state_ui_catalog(c), "world states");
    check(chat_channels::load_chat_channels_catalog(c), "chat channels");
    // Alone among the loaders here, this one takes an argument besides the chain.
    check(cfg_categories::load_realm_categories(c, 1), "realm categories");
    check(text_filter_lists::load_spam_messages(c), "spam");
    check(text_filter_lists::load_chat_profanity(c), "profanity");
    check(game_tips::load_game_tips(c), "tips");
    check(quest_info::load_quest_tag_names(c), "quest tags");
    check(quest_headers::load_quest_header_names(c), "quest headers");
    check(loading_screen::load_loading_screens(c), "loading screens");
    check(server_messages::load_server_messages_catalog(c), "server messages");
    check(exhaustion::load_exhaustion(c), "exhaustion");
    check(gm_ticket_category::load_gm_ticket_categories(c), "ticket categories");
    check(macro_icons::load_macro_icons(c), "macro icons");
    check(maps::load_map_catalog(c), "maps");
    check(area_table::load_area_table_catalog(c), "area table");
    check(wmo_area::load_wmo_area_catalog(c), "wmo areas");
    check(area_trigger::load_area_trigger_catalog(c), "area triggers");
    check(minimap_translate::load_minimap_translate(c), "minimap");
    check(chr_classes::load_chr_classes(c), "classes");
    check(pet_stats::load_pet_loyalty_names(c), "pet loyalty");
    check(pet_stats::load_pet_personalities(c), "pet personalities");
    check(race_creature_type::load_race_creature_types(c), "race creature types");
    check(unit_blood::load_blood_catalog(c), "blood");
    check(area_sound::load_area_sound_catalog(c), "area sounds");
    check(footsteps::load_footstep_catalog(c), "footsteps");
    check(footsteps::load_footprint_textures(c), "footprints");
    check(death_thud::load_death_thud_catalog(c), "death thuds");
    check(camera_shakes::load_camera_shakes(c), "camera shakes");
    check(sound_provider::load_sound_provider_catalog(c), "sound providers");
    check(sound_water::load_water_sound_catalog(c), "water sounds");
    check(vocal_ui_sounds::load_vocal_ui_sounds(c), "vocal sounds");
    check(race_sound::load_exploration_sound_catalog(c), "exploration sounds");
    check(npc_greeting::load_npc_greeting_catalog(c), "greetings");
    check(cinematics::load_cinematics(c), "cinematics");
    // Covered by the last three tables of the list, with the same widths of 6, 9 and 6 columns
    // that the geosets tests use. Those tests also show that a chain without the helmet table
    // still loads.
    check(characters::geosets::CharacterGeosets::load(c), "geosets");
    // The character creation catalog checks itself against the shipped game's facts, which a
    // one-row table cannot meet; its own test loads a complete set of its six tables.
}

}  // namespace

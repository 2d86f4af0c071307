// Every catalog the start-up builds from the client tables, loaded from one chain, for the catalog
// fuzz target and the catalogs' mutation test. Each load either fails with its message or builds.
#pragma once

#include "quarnel_formats/area_sound.hpp"
#include "quarnel_formats/characters/geosets.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_formats/cinematics.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_formats/creatures.hpp"
#include "quarnel_formats/elevators.hpp"
#include "quarnel_formats/emotes.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/game_sound_tables.hpp"
#include "quarnel_formats/ground_sounds.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_formats/languages.hpp"
#include "quarnel_formats/light.hpp"
#include "quarnel_formats/sound_entries.hpp"
#include "quarnel_formats/taxi.hpp"
#include "quarnel_formats/unit_blood.hpp"
#include "quarnel_formats/world_map.hpp"
#include "quarnel_formats/world_state.hpp"
#include "quarnel_formats/world_tables.hpp"

namespace quarnel_fuzz {

// Runs each catalog loader in turn over the same chain and throws every result away, so a load
// that fails does not keep the later ones from running, and no load is handed another's result.
// One damaged table therefore reaches each catalog that reads it within a single call. The caller
// must have put its archives into the chain beforehand, since it is only read here. A loader added
// here also needs its tables in kCatalogTables: otherwise the fuzz target's base archive has no
// such file, and the input can never choose it for replacement.
inline void load_every_catalog(const quarnel_formats::chain::Chain& c) {
    (void)quarnel_formats::light::LightCatalog::load(c);
    (void)quarnel_formats::creatures::load_creature_catalog(c);
    (void)quarnel_formats::characters::sections::CharSections::load(c);
    (void)quarnel_formats::sound_entries::load_sound_kit_catalog(c);
    (void)quarnel_formats::creature_families::load_creature_families(c);
    (void)quarnel_formats::creature_families::load_pet_food_names(c);
    (void)quarnel_formats::creature_types::load_creature_type_flags(c);
    (void)quarnel_formats::creature_sound::load_creature_voice_catalog(c);
    (void)quarnel_formats::anim_data::load_anim_data_catalog(c);
    (void)quarnel_formats::gameobjects::load_gameobject_catalog(c);
    (void)quarnel_formats::gameobjects::load_gameobject_sounds(c);
    (void)quarnel_formats::environmental_damage::load_environmental_damage(c);
    (void)quarnel_formats::factions::load_faction_catalog(c);
    (void)quarnel_formats::race_pvp_team::load_race_pvp_teams(c);
    (void)quarnel_formats::emotes::load_emote_sound_catalog(c);
    (void)quarnel_formats::emote_text::load_emote_text_catalog(c);
    (void)quarnel_formats::languages::load_languages(c);
    (void)quarnel_formats::languages::load_default_languages(c);
    (void)quarnel_formats::languages::load_language_words(c);
    (void)quarnel_formats::taxi::load_taxi_nodes(c);
    (void)quarnel_formats::taxi::load_taxi_paths(c);
    (void)quarnel_formats::taxi::load_taxi_path_nodes(c);
    (void)quarnel_formats::elevators::load_elevator_paths(c);
    (void)quarnel_formats::world_map_continent::load_world_map_continent_catalog(c);
    (void)quarnel_formats::world_map_area::load_world_map_area_catalog(c);
    (void)quarnel_formats::world_map_overlay::load_world_map_overlay_catalog(c);
    (void)quarnel_formats::area_poi::load_area_poi_catalog(c);
    (void)quarnel_formats::world_state_ui::load_world_state_ui_catalog(c);
    (void)quarnel_formats::chat_channels::load_chat_channels_catalog(c);
    (void)quarnel_formats::cfg_categories::load_realm_categories(c, 1);
    (void)quarnel_formats::text_filter_lists::load_spam_messages(c);
    (void)quarnel_formats::text_filter_lists::load_chat_profanity(c);
    (void)quarnel_formats::game_tips::load_game_tips(c);
    (void)quarnel_formats::quest_info::load_quest_tag_names(c);
    (void)quarnel_formats::quest_headers::load_quest_header_names(c);
    (void)quarnel_formats::loading_screen::load_loading_screens(c);
    (void)quarnel_formats::server_messages::load_server_messages_catalog(c);
    (void)quarnel_formats::exhaustion::load_exhaustion(c);
    (void)quarnel_formats::gm_ticket_category::load_gm_ticket_categories(c);
    (void)quarnel_formats::macro_icons::load_macro_icons(c);
    (void)quarnel_formats::maps::load_map_catalog(c);
    (void)quarnel_formats::area_table::load_area_table_catalog(c);
    (void)quarnel_formats::wmo_area::load_wmo_area_catalog(c);
    (void)quarnel_formats::area_trigger::load_area_trigger_catalog(c);
    (void)quarnel_formats::minimap_translate::load_minimap_translate(c);
    (void)quarnel_formats::chr_classes::load_chr_classes(c);
    (void)quarnel_formats::pet_stats::load_pet_loyalty_names(c);
    (void)quarnel_formats::pet_stats::load_pet_personalities(c);
    (void)quarnel_formats::race_creature_type::load_race_creature_types(c);
    (void)quarnel_formats::unit_blood::load_blood_catalog(c);
    (void)quarnel_formats::area_sound::load_area_sound_catalog(c);
    (void)quarnel_formats::footsteps::load_footstep_catalog(c);
    (void)quarnel_formats::footsteps::load_footprint_textures(c);
    (void)quarnel_formats::death_thud::load_death_thud_catalog(c);
    (void)quarnel_formats::camera_shakes::load_camera_shakes(c);
    (void)quarnel_formats::sound_provider::load_sound_provider_catalog(c);
    (void)quarnel_formats::sound_water::load_water_sound_catalog(c);
    (void)quarnel_formats::vocal_ui_sounds::load_vocal_ui_sounds(c);
    (void)quarnel_formats::race_sound::load_exploration_sound_catalog(c);
    (void)quarnel_formats::npc_greeting::load_npc_greeting_catalog(c);
    (void)quarnel_formats::cinematics::load_cinematics(c);
    (void)quarnel_formats::characters::geosets::CharacterGeosets::load(c);
}

}  // namespace quarnel_fuzz

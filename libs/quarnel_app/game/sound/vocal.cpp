/*
 * Turns an error slot into a spoken line in the player's voice. At start-up the sound rows are
 * read into a resource; in the Stream stage the table is filled from them once the rows, the kits
 * and the player's race are there, and again only when the race differs. speak_line then reads
 * that table and moves the repeat state kept beside it in VocalSpeech, so a rebuild also resets
 * the patience. Until a table has been built its entries are empty and requests stay silent.
 */
#include "quarnel_app/game/sound/vocal.hpp"

#include <tuple>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::vocal {

namespace {

const engine::log::Target kVocalLog{"quarnel_app::sound::vocal"};

// Error lines take bus 1, which plays one channel at a time.
constexpr kit::Bus kErrorSpeechBus = 1;

bool kit_present(const kit::SoundKits& kits, std::uint32_t id) {
    return id != 0 && id != 0xffffffffu && kits.catalog.get(id) != nullptr;
}

// Plays one line; true when it started. A refused line and a failed one both count as not said.
bool say_kit(std::uint32_t kit_id, std::optional<std::size_t> variation, kit::SoundKits& kits,
             const quarnel_assets::WorldAssets& assets, SoundOutput& output, const SoundConfig& config, glm::vec3 listener) {
    kit::KitPlayOptions options;
    options.variation = variation;
    options.bus = kErrorSpeechBus;
    auto played = kit::play_kit_ext(kits, assets, output, config, listener, kit::KitRef::id(kit_id), std::nullopt,
                                    kit::SoundCategory::Sfx, options);
    // Only a failure is logged. A refusal arrives as a false value and is passed on quietly, since
    // it is routine while another line holds the bus.
    if (!played) {
        engine::log::warn(kVocalLog, "sound(vocal): error-speech kit {}: {}", kit_id, played.error().to_string());
        return false;
    }
    return *played;
}

void load_vocal_ui_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Without assets or a chain no rows are inserted, and build_vocal_table, which takes them as
    // optional, then leaves the table alone.
    if (!assets || !(*assets)->chain) return;
    auto rows = quarnel_formats::vocal_ui_sounds::load_vocal_ui_sounds(*(*assets)->chain);
    if (!rows) {
        engine::log::warn(kVocalLog, "sound: vocal UI sounds failed to load: {}", rows.error().to_string());
        return;
    }
    engine::log::info(kVocalLog, "sound: {} vocal UI error-speech rows", rows->size());
    commands.insert_resource(VocalUiSounds{std::move(*rows)});
}

using SelfPlayerFields = engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>>;

void build_vocal_table(engine::ResMut<VocalSpeech> speech, SelfPlayerFields self_player,
                       engine::Option<engine::Res<VocalUiSounds>> rows, engine::Option<engine::Res<kit::SoundKits>> kits) {
    if (!rows || !kits) return;
    // The first player entity; without one, or before its race is known, the last table stays.
    const auto first = self_player.begin();
    if (first == self_player.end()) return;
    const std::optional<std::uint8_t> race = std::get<0>(*first).fields.unit_race();
    // An empty table_race equals no race, so the first known race builds the table. The comparison
    // goes through get, and edit is called only when a rebuild is due.
    if (!race || speech.get().table_race == std::uint32_t{*race}) return;
    build_table(speech.edit(), **rows, **kits, *race);
}

}  // namespace

void build_table(VocalSpeech& speech, const VocalUiSounds& rows, const kit::SoundKits& kits, std::uint32_t race) {
    // Wiped first because the rows need not cover every slot: one without a row for this race
    // would otherwise keep the former race's kits.
    speech.table.fill(SpeechEntry{});
    speech.annoyed = false;
    speech.last_slot = NO_VOCAL_SLOT;
    speech.repeat_count = 0;
    // The ids are stored even when the catalogue lacks them; only the has flags decide whether
    // speak_line may play them.
    const auto entry = [&](std::uint32_t normal, std::uint32_t annoyed) {
        SpeechEntry e;
        e.has_normal = kit_present(kits, normal);
        e.normal_kit = normal;
        e.has_annoyed = kit_present(kits, annoyed);
        e.annoyed_kit = annoyed;
        e.annoyed_variations = e.has_annoyed ? static_cast<std::uint32_t>(kits.variations(annoyed)) : 0;
        return e;
    };
    // Backwards, so that of two rows for one race and slot the earlier is written last and wins.
    for (auto it = rows.rows.rbegin(); it != rows.rows.rend(); ++it) {
        // The index check protects the other half of the table as well as its end: a male index of
        // 68 would land on the first female entry.
        if (it->race != race || it->error_index >= VOCAL_SLOTS) continue;
        const auto& [normal_male, normal_female, annoyed_male, annoyed_female] = it->sounds;
        speech.table[it->error_index] = entry(normal_male, annoyed_male);
        // Slot 5, for example, has its male entry at 5 and its female entry at 73.
        speech.table[VOCAL_SLOTS + it->error_index] = entry(normal_female, annoyed_female);
    }
    speech.table_race = race;
    std::size_t voiced = 0;
    for (const auto& e : speech.table) voiced += e.has_normal ? 1 : 0;
    engine::log::debug(kVocalLog, "sound(vocal): error-speech table built for race {} — {} of {} slots voiced", race, voiced,
                       SPEECH_ENTRIES);
}

void speak_line(std::uint8_t slot, VocalSpeech& speech, std::uint32_t sex, kit::SoundKits& kits,
                const quarnel_assets::WorldAssets& assets, SoundOutput& output, const SoundConfig& config,
                glm::vec3 listener) {
    // Leaves before last_slot is touched, so errors raised while speech is off neither add to a
    // run of repeats nor break one.
    if (!config.master_sound_effects || !config.enable_error_speech) return;
    if (sex > 1 || slot >= VOCAL_SLOTS) return;
    // last_slot is 68 after a rebuild, a value refused just above, so the first error afterwards
    // counts as a different one.
    if (slot != speech.last_slot) {
        speech.annoyed = false;
        speech.repeat_count = 0;
    }
    speech.last_slot = slot;
    // With sex at most 1 and slot at most 67 the highest index is 68 + 67 = 135, the last entry.
    const SpeechEntry& e = speech.table[sex * VOCAL_SLOTS + slot];
    const auto calm_down = [&] {
        speech.annoyed = false;
        speech.repeat_count = 0;
    };
    if (speech.annoyed) {
        // While annoyed, repeat_count is the index of the next annoyed file. With three files it
        // picks 0, 1 and 2; at 3 the patience returns and the normal line below is tried in the
        // same call.
        if (!e.has_annoyed || speech.repeat_count >= e.annoyed_variations) {
            calm_down();
        } else if (say_kit(e.annoyed_kit, speech.repeat_count, kits, assets, output, config, listener)) {
            ++speech.repeat_count;
        } else {
            calm_down();
        }
    }
    if (!e.has_normal) return;
    // A line that did not start must not use up patience, so the count below moves only after a
    // start.
    if (!say_kit(e.normal_kit, std::nullopt, kits, assets, output, config, listener)) return;
    if (++speech.repeat_count >= ANNOYED_AFTER) {
        speech.annoyed = true;
        // Back to 0, so that the next repeat begins at the first annoyed file.
        speech.repeat_count = 0;
    }
}

void plugin(engine::App& app) {
    app.world().init_resource<VocalSpeech>();
    app.add_systems(engine::Startup, engine::system<&load_vocal_ui_sounds>("sound::vocal::load_vocal_ui_sounds")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&build_vocal_table>("sound::vocal::build_vocal_table")
                                        .in_set(quarnel_world::schedule::WorldStage::Stream));
}

}  // namespace quarnel_app::sound::vocal

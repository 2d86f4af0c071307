/*
 * Picks a reverb preset for the listener's place and turns it into settings on the mixer's reverb.
 * load_providers reads the preset table at start-up; zone_reverb then asks choose_preset for an id
 * and hands it to apply_preset, which converts the row with reverb_controls and sends the result
 * through a ReverbSend. AppliedPreset carries the last choice from frame to frame, so an unchanged
 * one ends early, and leave_world clears it.
 */
#include "quarnel_app/game/sound/reverb.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/audio/frame.hpp"
#include "engine/audio/track.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/interior.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/area_sound.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::sound::reverb {

namespace {

const engine::log::Target kReverbLog{"quarnel_app::sound::reverb"};

// The served game's codes for the eye under water (1) or under the sea (2); other liquids keep
// the normal column.
bool submerged(const quarnel_world::liquid::Underwater& underwater) {
    const auto code = static_cast<uint8_t>(underwater.value);
    return code == 1 || code == 2;
}

// Lowers only the level; feedback and damping keep the values of the last preset until another row
// replaces them.
void silence(ReverbSend& send) { send.set_send_level(kOffDb); }

}  // namespace

ReverbControls reverb_controls(const quarnel_formats::sound_provider::SoundProvider& preset) {
    ReverbControls out;
    const double decay = preset.eax_decay_time;
    // A longer decay brings the feedback closer to 1: a decay of 1 s gives 10^-0.108, about 0.78,
    // and 2 s about 0.88. Beyond roughly 12.3 s the ceiling of 0.98 takes over, so the feedback
    // stays below 1 however long the decay.
    if (decay > 0) out.feedback = std::fmin(std::pow(10.0, kDecayExponent / decay), kFeedbackCeiling);
    const double room_hf = static_cast<int32_t>(preset.eax2_room_hf);
    const double ratio_term = std::fmax(1.0 - 0.5 * double(preset.eax2_decay_hf_ratio), 0.0);
    // With a room HF of -1000 and a decay ratio of 0.8 this is 0.3 * 0.1 + 0.7 * 0.6 = 0.45. A
    // ratio of 2 or more adds nothing, because its term is held at 0.
    const double damping = kRoomHfWeight * (-room_hf / kRoomHfDivisor) + kDecayRatioWeight * ratio_term;
    out.damping = std::fmin(std::fmax(damping, 0.0), 1.0);
    // 64 bits: two extreme millibel values must not overflow their sum.
    const int64_t millibels = int64_t(static_cast<int32_t>(preset.eax2_room)) + static_cast<int32_t>(preset.eax2_reverb);
    // Room -1000 and reverb 200 add up to -800 millibels, so the send is set to -8 dB. Sums
    // outside -6000 to 600 end at the limits.
    out.send_db = std::clamp(static_cast<float>(double(millibels) / kMillibelsPerDecibel), kMinSendDb, kMaxSendDb);
    return out;
}

uint32_t choose_preset(const SoundConfig& config, const quarnel_world::liquid::Underwater& underwater,
                       const interior::CurrentInterior* interior, std::optional<uint32_t> area,
                       const quarnel_formats::area_sound::AreaSoundCatalog& areas) {
    if (!config.master_sound_effects || !config.reverb) return 0;
    const bool below = submerged(underwater);
    if (interior && interior->sounds) {
        const uint32_t own = below ? interior->sounds->sound_provider_underwater : interior->sounds->sound_provider;
        // A 0 in the chosen column falls through to the area, so an interior without an underwater
        // preset takes the underwater one of the current area.
        if (own != 0) return own;
    }
    if (!area) return 0;
    const auto resolved = areas.resolve(*area);
    if (!resolved) return 0;
    return below ? resolved->sound_provider_pref_underwater : resolved->sound_provider_pref;
}

void MixerReverbSend::set_feedback(double feedback) {
    mixer_->reverb().set_feedback(static_cast<float>(feedback), engine::audio::Tween::immediate());
}
void MixerReverbSend::set_damping(double damping) {
    mixer_->reverb().set_damping(static_cast<float>(damping), engine::audio::Tween::immediate());
}
void MixerReverbSend::set_send_level(float db) {
    mixer_->reverb_send().set_volume(db, engine::audio::Tween::immediate());
}

void apply_preset(AppliedPreset& applied, uint32_t preset,
                  const quarnel_formats::sound_provider::SoundProviderCatalog& providers, ReverbSend& send) {
    // An empty id never equals a number, so the first choice after start-up or a world exit passes
    // here even when it is 0, and silences the send once.
    if (applied.id == preset) return;
    if (preset != 0) {
        if (const auto* row = providers.get(preset)) {
            engine::log::info(kReverbLog, "reverb: {} (decay {:.2f}s)", row->description, row->eax_decay_time);
            const ReverbControls controls = reverb_controls(*row);
            send.set_feedback(controls.feedback);
            send.set_damping(controls.damping);
            send.set_send_level(controls.send_db);
            applied.id = preset;
            return;
        }
        engine::log::warn(kReverbLog, "reverb: unknown preset {}", preset);
    }
    if (applied.id.value_or(0) != 0) engine::log::info(kReverbLog, "reverb: off");
    silence(send);
    // An unknown id is remembered too, so its warning is not repeated every frame.
    applied.id = preset;
}

void forget_preset(AppliedPreset& applied, ReverbSend* send) {
    if (applied.id.value_or(0) != 0) {
        engine::log::info(kReverbLog, "reverb: off (left world)");
        if (send) silence(*send);
    }
    // Cleared even without a mixer: a remembered id would make apply_preset skip the same preset
    // in the next world.
    applied.id.reset();
}

void load_providers(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::sound_provider::load_sound_provider_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kReverbLog, "sound: reverb presets failed to load: {}", catalog.error());
        // SoundProviders stays absent after a failure, and zone_reverb returns at its first check
        // while that is so.
        return;
    }
    engine::log::info(kReverbLog, "sound: {} reverb presets", catalog->providers.size());
    commands.insert_resource(SoundProviders{std::move(*catalog)});
}

void zone_reverb(engine::ResMut<AppliedPreset> applied, engine::NonSendMut<SoundOutput> output,
                 engine::Option<engine::Res<zone::AreaSounds>> areas,
                 engine::Option<engine::Res<SoundProviders>> providers, engine::Res<SoundConfig> config,
                 engine::Option<engine::Res<interior::CurrentInterior>> interior,
                 engine::Option<engine::Res<quarnel_world::liquid::Underwater>> underwater,
                 engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area) {
    if (!areas || !providers) return;
    const uint32_t preset = choose_preset(*config, underwater ? **underwater : quarnel_world::liquid::Underwater{},
                                          interior ? &**interior : nullptr, area ? (*area)->id : std::nullopt,
                                          (*areas)->catalog);
    // Repeats the check of apply_preset up front, so an unchanged choice ends before the mixer is
    // looked up or the applied preset is opened for editing.
    if (applied.get().id == preset) return;
    // Without a mixer nothing is applied, so the choice is tried again next frame.
    auto& mixer = output.bypass_change_detection().mixer;
    if (!mixer) return;
    MixerReverbSend send(*mixer);
    apply_preset(applied.edit(), preset, (*providers)->catalog, send);
}

void leave_world(engine::ResMut<AppliedPreset> applied, engine::NonSendMut<SoundOutput> output) {
    auto& mixer = output.bypass_change_detection().mixer;
    // The send exists only when there is a mixer; forget_preset takes null otherwise and still
    // clears the id.
    std::optional<MixerReverbSend> send;
    if (mixer) send.emplace(*mixer);
    forget_preset(applied.edit(), send ? &*send : nullptr);
}

void plugin(engine::App& app) {
    app.world().init_resource<AppliedPreset>();
    // The table comes from the chain in WorldAssets, so this has to follow AssetSet; without the
    // assets load_providers gives up quietly.
    app.add_systems(engine::Startup, engine::system<&load_providers>().after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&zone_reverb>()
                                        .in_set(quarnel_world::schedule::WorldStage::Present)
                                        .run_if(world_audio_live()));
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld), engine::system<&leave_world>());
}

}  // namespace quarnel_app::sound::reverb

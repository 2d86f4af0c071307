// The environment reverb of the listener's place: the interior's sound-provider preset when the
// camera is indoors, else the area's, each with an underwater variant. The chosen
// SoundProviderPreferences row (its EAX parameters) becomes the three controls of the mixer's
// reverb send: feedback, damping and send level. Only a change of the chosen preset is sent.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/game_sound_tables.hpp"

namespace engine {
class App;
template <class R>
class NonSendMut;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_formats::area_sound {
class AreaSoundCatalog;
}
namespace quarnel_world::liquid {
struct Underwater;
}
namespace quarnel_world::terrain {
struct CurrentArea;
}

namespace quarnel_app::sound {
struct SoundOutput;
struct SoundConfig;
namespace interior {
struct CurrentInterior;
}
namespace mixer {
class Mixer;
}
namespace zone {
struct AreaSounds;
}
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::reverb {

// The mapping from a preset's EAX parameters to the send's controls.
inline constexpr double kDecayExponent = -0.108;
inline constexpr double kFeedbackCeiling = 0.98;
inline constexpr double kRoomHfWeight = 0.3, kDecayRatioWeight = 0.7;
inline constexpr double kRoomHfDivisor = 10000.0;
inline constexpr double kMillibelsPerDecibel = 100.0;
inline constexpr float kMinSendDb = -60.0f, kMaxSendDb = 6.0f;
inline constexpr float kOffDb = -60.0f;

// The preset last applied to the mixer: none before the first (and after leaving the world); an
// inner 0 when reverb off was applied.
struct AppliedPreset {
    std::optional<uint32_t> id;
    bool operator==(const AppliedPreset&) const = default;
};

// SoundProviderPreferences; absent when the table could not be read.
struct SoundProviders {
    quarnel_formats::sound_provider::SoundProviderCatalog catalog;
};

struct ReverbControls {
    double feedback = 0;
    double damping = 0;
    float send_db = kOffDb;
    bool operator==(const ReverbControls&) const = default;
};
// A decay that is not a positive number gives no feedback, so a broken row cannot feed NaN into
// the reverb's state.
[[nodiscard]] ReverbControls reverb_controls(const quarnel_formats::sound_provider::SoundProvider& preset);

// The preset the place asks for: 0 (reverb off) with either switch off, else the interior's
// provider of the column when it names one, else the area's as its parents resolve it.
[[nodiscard]] uint32_t choose_preset(const SoundConfig& config, const quarnel_world::liquid::Underwater& underwater,
                                     const interior::CurrentInterior* interior, std::optional<uint32_t> area,
                                     const quarnel_formats::area_sound::AreaSoundCatalog& areas);

// The mixer's reverb-send controls, each applied at once.
class ReverbSend {
public:
    virtual ~ReverbSend() = default;
    virtual void set_feedback(double feedback) = 0;
    virtual void set_damping(double damping) = 0;
    virtual void set_send_level(float db) = 0;
};
class MixerReverbSend final : public ReverbSend {
public:
    explicit MixerReverbSend(mixer::Mixer& mixer) : mixer_(&mixer) {}
    void set_feedback(double feedback) override;
    void set_damping(double damping) override;
    void set_send_level(float db) override;

private:
    mixer::Mixer* mixer_;
};

// Applies the chosen preset when it differs from the applied one: its controls, or the send
// silenced for 0 and for an id the table lacks (warned once per change to it).
void apply_preset(AppliedPreset& applied, uint32_t preset,
                  const quarnel_formats::sound_provider::SoundProviderCatalog& providers, ReverbSend& send);
// Leaving the world: silences a preset that is on and forgets what was applied.
void forget_preset(AppliedPreset& applied, ReverbSend* send);

// Start-up: reads SoundProviderPreferences into SoundProviders. Does nothing without WorldAssets.
void load_providers(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Every frame while the world's audio is live.
void zone_reverb(engine::ResMut<AppliedPreset> applied, engine::NonSendMut<SoundOutput> output,
                 engine::Option<engine::Res<zone::AreaSounds>> areas,
                 engine::Option<engine::Res<SoundProviders>> providers, engine::Res<SoundConfig> config,
                 engine::Option<engine::Res<interior::CurrentInterior>> interior,
                 engine::Option<engine::Res<quarnel_world::liquid::Underwater>> underwater,
                 engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area);
// On leaving the world.
void leave_world(engine::ResMut<AppliedPreset> applied, engine::NonSendMut<SoundOutput> output);

// Inserts AppliedPreset (none) unless present; Startup: load_providers after AssetSet; Update,
// WorldStage::Present under world_audio_live: zone_reverb; OnExit(InWorld): leave_world.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::reverb

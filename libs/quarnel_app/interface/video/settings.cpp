/*
 * Routes every setting change through on_cvar, which reads the value once as a number and a flag
 * and then picks one branch by the setting's lower-case name. Settings with a single effect are
 * written in the branch itself; those that need parsing, limits, a message or a linked setting go
 * through a helper. Each target is checked before it is written, so a resource absent from this
 * run is skipped while the rest of the branch still happens. The console command for the clutter
 * cutout takes a separate path, straight to the world's ClutterConfig.
 */
#include "quarnel_app/interface/video/settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_app/session/video.hpp"
#include "quarnel_app/interface/video/config.hpp"
#include "quarnel_assets/tex_filter.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/particles/emitter.hpp"
#include "quarnel_world/terrain/clutter.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/weather/state.hpp"

namespace quarnel_app::video {

namespace {

using cvars::CvarChanged;

// Toward zero within 32 bits; NaN and negatives become 0.
uint32_t setting_u32(float v) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN leaves
    // here together with zero and the negatives. Converting any of those below -1 to an unsigned
    // type would be undefined.
    if (!(v > 0.0f)) return 0;
    // The limit is tested in double because a float cannot hold 4294967295 exactly. Values at or
    // past it saturate, which keeps the cast below within range.
    if (double(v) >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return uint32_t(v);
}

std::string switches_text(const quarnel_world::ffx_glow::FfxSwitches& s) {
    return fmt::format("{{ master: {}, glow: {}, death: {} }}", s.master, s.glow, s.death);
}

// One setting's effect; `number` is the trimmed value read as a number (0 when it is none).
struct Change {
    // Refers to the event held by the trigger, so a Change must not outlive the on_cvar call that
    // built it.
    const CvarChanged& ev;
    float number;
    bool flag;
};

// The text is parsed before the configuration is looked up, so a bad value is reported even where
// there is no configuration to write. Width and height change together or not at all.
void set_resolution(const Change& c, GraphicsTargets& t) {
    const auto size = parse_resolution(c.ev.value);
    if (!size) {
        engine::log::warn("cvar gxResolution: unparseable value '{}' ignored", c.ev.value);
        return;
    }
    if (!t.config) return;
    auto& config = (*t.config).edit();
    config.width = size->first;
    config.height = size->second;
}

// The member pointer selects which one switch takes the flag; the other two keep their state, and
// the log line shows all three after the change.
void set_ffx(const Change& c, GraphicsTargets& t, bool quarnel_world::ffx_glow::FfxSwitches::*field) {
    if (!t.ffx) return;
    auto& switches = (*t.ffx).edit();
    switches.*field = c.flag;
    engine::log::info("video: full-screen effects {}", switches_text(switches));
}

// Two limits apply in turn: 1 to 16 from sample_count, then whatever the format list offers.
// Without a format list the first result is stored as it is, and a warning appears only when the
// second limit changed the number.
void set_multisample(const Change& c, GraphicsTargets& t) {
    const uint32_t requested = sample_count(c.number);
    const uint32_t offered = t.msaa_formats ? (*t.msaa_formats)->clamp(requested) : requested;
    if (offered != requested)
        engine::log::warn("cvar gxMultisample: this GPU does not offer {}x multisampling \u2014 using {}x", requested, offered);
    if (t.msaa) (*t.msaa).edit().samples = offered;
}

// The three detail settings follow each other without announcing the followers' change.
void mirror(GraphicsTargets& t, std::string_view name, const std::string& text) {
    if (t.cvars) (*t.cvars).edit().mirror(name, text);
}

// Level 0 to 2 becomes a density of 1 to 3 and a frillDensity of 16 to 48. A value of 1.5 gives
// density 2.5 and frillDensity 40, while SmallCull is worked out from the whole part, 1.
void set_world_detail(const Change& c, GraphicsTargets& t) {
    const float level = std::clamp(c.number, 0.0f, 2.0f);
    if (t.clutter) (*t.clutter).edit().density = 1.0f + level;
    mirror(t, "frillDensity", cvars::decimal_text((1.0f + level) * 16.0f));
    mirror(t, "SmallCull", quarnel_ui::script::cvars::small_cull_text(int64_t(level)));
}

// The reverse direction of set_world_detail: the density that ClutterConfig derives from the
// number, less 1, becomes WorldDetail, so a density of 2.5 mirrors as 1.5.
void set_frill_density(const Change& c, GraphicsTargets& t) {
    quarnel_world::terrain::ClutterConfig scratch;
    // Without ground clutter the conversion runs on a throwaway configuration, so WorldDetail
    // still follows.
    quarnel_world::terrain::ClutterConfig& clutter = t.clutter ? (*t.clutter).edit() : scratch;
    clutter.set_frill_density(c.number);
    mirror(t, "WorldDetail", cvars::decimal_text(clutter.density - 1.0f));
}

// The resource keeps the parsed number unclamped, while the message and the particle density use
// it limited to 0-2. A parsed 5 is stored as 5, announced as level 2 and gives density 1.0.
void set_spell_effect_level(const Change& c, GraphicsTargets& t) {
    const int32_t value = quarnel_ui::script::cvars::sstr_to_int(c.ev.value);
    if (t.spell_effects) (*t.spell_effects).edit().level = value;
    const int32_t level = std::clamp(value, 0, 2);
    if (t.echo) (*t.echo).edit().print(fmt::format("Spell effect level set to {}.", level));
    if (t.particles) (*t.particles).edit().set_density(particle_density_for(level));
}

}  // namespace

// The fraction is dropped before the limits apply: 7.9 gives 7, -3 becomes 0 and then 1, and 100
// gives 16.
uint32_t sample_count(float number) { return std::clamp(setting_u32(number), 1u, 16u); }

float particle_density_for(int32_t level) { return level <= 0 ? 0.33f : level == 1 ? 0.66f : 1.0f; }

void on_cvar(engine::Trigger<cvars::CvarChanged> change, GraphicsTargets t) {
    const CvarChanged& ev = change.event();
    if (ev.name.empty()) return;
    const Change c{ev, ev.num(), ev.flag()};
    // The branches below compare against lower-case literals, so a new setting must be spelled in
    // lower case here to match.
    const std::string key = ev.key();
    using quarnel_world::ffx_glow::FfxSwitches;
    if (key == "gxresolution") set_resolution(c, t);
    else if (key == "gxvsync") { if (t.config) (*t.config).edit().vsync = c.flag; }
    else if (key == "gxwindow") { if (t.config) (*t.config).edit().mode = c.flag ? DisplayMode::Windowed : DisplayMode::Fullscreen; }
    else if (key == "gxmaximize") { if (t.config) (*t.config).edit().maximized = c.flag; }
    else if (key == "ffx") set_ffx(c, t, &FfxSwitches::master);
    else if (key == "ffxglow") set_ffx(c, t, &FfxSwitches::glow);
    else if (key == "ffxdeath") set_ffx(c, t, &FfxSwitches::death);
    else if (key == "farclip") { if (t.view) (*t.view).edit().far_clip = std::clamp(c.number, 177.0f, 777.0f); }
    else if (key == "nearclip") { if (t.view) (*t.view).edit().set_nearclip(c.number); }
    else if (key == "gxmultisample") set_multisample(c, t);
    else if (key == "trilinear") { if (t.filter) (*t.filter).edit().trilinear = c.flag; }
    else if (key == "anisotropic") { if (t.filter) (*t.filter).edit().anisotropy = sample_count(c.number); }
    else if (key == "worlddetail") set_world_detail(c, t);
    else if (key == "frilldensity") set_frill_density(c, t);
    else if (key == "weatherdensity") {
        // Limited before the narrowing, since a number such as 300 does not fit in 8 bits: 300
        // gives 3, 2.9 gives 2 and -1 gives 0.
        if (t.weather) (*t.weather).edit().density_level = uint8_t(std::clamp(std::trunc(c.number), 0.0f, 3.0f));
    } else if (key == "spelleffectlevel") set_spell_effect_level(c, t);
}

std::vector<std::string> detail_doodad_alpha(engine::World& world, std::string_view rest) {
    // Fetched untracked so that merely asking for the value does not mark the clutter
    // configuration as changed.
    auto* clutter = world.res_mut_untracked<quarnel_world::terrain::ClutterConfig>();
    if (!clutter) return {"detailDoodadAlpha: this run has no ground clutter"};
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const size_t from = rest.find_first_not_of(blanks);
    std::string_view word = from == std::string_view::npos ? std::string_view{} : rest.substr(from);
    // Only the first word counts, so "128 abc" sets 128. With no blank after the word the search
    // gives npos and the whole rest is kept.
    word = word.substr(0, word.find_first_of(blanks));
    std::string_view digits = word;
    // One leading plus is accepted, so "+5" reads as 5. A lone "+" leaves no digits and falls
    // through to the usage text.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // An 8-bit number: leading zeros are fine, anything past 255 is not one.
    uint32_t value = 0;
    bool number = !digits.empty();
    for (char ch : digits) {
        // The limit is checked after each digit, so the running value cannot overflow however long
        // the word is: "256" reaches 25, then 256, and stops.
        if (ch < '0' || ch > '9' || (value = value * 10 + uint32_t(ch - '0')) > 255) {
            number = false;
            break;
        }
    }
    if (number) {
        // Here the tracked access is used, so the change becomes visible to change detection; 51
        // stores 0.2.
        world.res_mut<quarnel_world::terrain::ClutterConfig>()->alpha = float(value) / 255.0f;
        return {fmt::format("detailDoodadAlpha set to {}", value)};
    }
    // Rounding undoes the division by 255 despite float error, where truncation could show one
    // less than was set. The next line keeps a NaN, negative or huge alpha from reaching an
    // invalid cast.
    const double shown = std::round(double(clutter->alpha) * 255.0);
    const uint32_t current = !(shown > 0) ? 0 : shown >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : uint32_t(shown);
    return {fmt::format("detailDoodadAlpha is {} (usage: /console detailDoodadAlpha 0-255)", current)};
}

}  // namespace quarnel_app::video

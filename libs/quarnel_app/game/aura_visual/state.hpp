// What auras do to a unit's own look: per unit, the stacks of opacity, tint and animation-rate
// nodes armed by its auras (newest first, so the newest aura of a kind wins and the one before it
// returns when it ends), the unit's own display opacity and the one-second opacity ramp towards
// what the stacks ask for. The appliers (appliers.hpp) draw the result.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_app::net {
struct NetEntity;
}
namespace quarnel_app::entities {
struct Creatures;
}

namespace quarnel_app::aura_visual {

using creature_anim::AuraNode;
using creature_anim::AuraProc;

// A change of the target opacity smaller than this does not restart the ramp.
inline constexpr float kTargetEpsilon = 1.1920929e-7f;
// The character procedure kinds that become nodes.
inline constexpr int32_t kProcTint = 1;
inline constexpr int32_t kProcAnimRate = 11;
inline constexpr int32_t kProcAlpha = 14;

struct TintEntry {
    uint32_t spell = 0;
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const TintEntry&) const = default;
};

struct AuraNodes {
    std::vector<std::pair<uint32_t, float>> alpha;      // (spell, opacity), newest first
    std::vector<TintEntry> tint;                        // newest first
    std::vector<std::pair<uint32_t, float>> anim_rate;  // (spell, rate), newest first
    float base_alpha = 1.0f;                            // the display's own opacity
    float alpha_now = 1.0f;                             // shown (written by apply_aura_alpha)
    float fade_from = 1.0f, fade_to = 1.0f;
    float fade_start = 0.0f;  // frame-clock seconds
    bool translucent = false;  // the last authoring pass left the unit translucent

    // Empty stacks with the unit shown at, and heading for, `alpha`.
    static AuraNodes settled_at(float alpha);

    // clamp(first opacity (1 without one) × base_alpha, 0, 1).
    [[nodiscard]] float target() const;
    [[nodiscard]] const TintEntry* first_tint() const { return tint.empty() ? nullptr : &tint.front(); }
    // The first rate is exactly 0: the unit's animation stands still.
    [[nodiscard]] bool frozen() const { return !anim_rate.empty() && anim_rate.front().second == 0.0f; }
    bool operator==(const AuraNodes&) const = default;
};

// One character procedure as a node: 14 opacity, 1 tint (0xRRGGBB, rounded and clamped), 11
// animation rate; none for every other kind.
std::optional<AuraNode> node_for(const quarnel_formats::spell_visual::CharProc& proc);

// Restarts the ramp from what is shown when the target moved.
void retarget(AuraNodes& state, float now);
// Replaces a spell's entries by its nodes, each in front of its stack, then retargets.
void install(AuraNodes& state, uint32_t spell, const std::vector<AuraNode>& nodes, float now);
// Removes every entry of the spell from the three stacks.
void reap(AuraNodes& state, uint32_t spell);

// The unit's display opacity: the catalog's for a player or creature with a display, else 1.
float display_alpha(const net::NetEntity* unit, const entities::Creatures* creatures);

// The "aur" trace line of an arm or a reap.
void trace_edge(const char* label, engine::Entity unit, uint32_t spell, const AuraNodes& state);

using BaseAlphaUnits = engine::Query<engine::Entity, const net::NetEntity&, engine::Opt<engine::Mut<AuraNodes>>,
                                     engine::Changed<net::NetEntity>>;
void refresh_base_alpha(engine::Option<engine::Res<engine::FrameTime>> clock, engine::Option<engine::Res<entities::Creatures>> creatures,
                        engine::Commands commands, BaseAlphaUnits units);

void drain_aura_procs(engine::MessageReader<AuraProc> procs, engine::Option<engine::Res<engine::FrameTime>> clock,
                      engine::Commands commands, engine::Query<engine::Entity, engine::Mut<AuraNodes>> states,
                      engine::Query<engine::Entity, const net::NetEntity&> units,
                      engine::Option<engine::Res<entities::Creatures>> creatures);

}  // namespace quarnel_app::aura_visual

/*
 * Keeps each unit's AuraNodes in step with its display and its auras. refresh_base_alpha takes in
 * the display opacity of changed units, and drain_aura_procs applies arm and reap messages to the
 * stacks. Both lead to a new ramp target, and the ramp is only described here (from, to, start);
 * alpha_now is advanced by apply_aura_alpha. A unit gets the component when its display is
 * translucent or its first non-empty arm arrives, and nothing here takes it away again.
 */
#include "quarnel_app/game/aura_visual/state.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_bytes/debug_float.hpp"

namespace quarnel_app::aura_visual {

namespace detail {

// Tint entries name their spell in a field, while opacity and rate entries are pairs, so the
// comparison is chosen at compile time. The remaining entries keep their order, which lets the
// next newest aura move to the front and take over.
template <class Stack>
void drop_spell(Stack& stack, uint32_t spell) {
    std::erase_if(stack, [&](const auto& entry) {
        if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, TintEntry>) return entry.spell == spell;
        else return entry.first == spell;
    });
}

std::string display_text(const net::NetEntity& unit) {
    return unit.display ? fmt::format("Some({})", *unit.display) : std::string("None");
}

}  // namespace detail

// With all four values equal the ramp has no distance to cover, so the fade_start left at 0 does
// not show.
AuraNodes AuraNodes::settled_at(float alpha) {
    AuraNodes s;
    s.base_alpha = s.alpha_now = s.fade_from = s.fade_to = alpha;
    return s;
}

float AuraNodes::target() const {
    const float factor = alpha.empty() ? 1.0f : alpha.front().second;
    return std::clamp(factor * base_alpha, 0.0f, 1.0f);
}

std::optional<AuraNode> node_for(const quarnel_formats::spell_visual::CharProc& proc) {
    const float value = proc.params[0];
    switch (proc.kind) {
        case kProcAlpha: return AuraNode{AuraNode::Alpha{value}};
        case kProcTint: {
            // A NaN reads as 0 and the clamp keeps the colour word inside 24 bits.
            const float rounded = std::isnan(value) ? 0.0f : std::round(value);
            const auto word = uint32_t(std::clamp(rounded, 0.0f, 16777215.0f));
            // Each cast keeps the low eight bits of the shifted word: 16744448 is 0xFF8000 and
            // gives 255, 128, 0.
            return AuraNode{AuraNode::Tint{uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)}};
        }
        case kProcAnimRate: return AuraNode{AuraNode::AnimRate{value}};
        default: return std::nullopt;
    }
}

// Compares with fade_to and not with alpha_now, so a call that leaves the target alone does not
// restart a ramp under way. When the target does move mid-ramp, the new ramp begins at the shown
// value: at 0.7 on the way from 1 to 0.4, a target of 1 gives a ramp from 0.7 to 1, without a
// jump.
void retarget(AuraNodes& state, float now) {
    const float target = state.target();
    if (std::fabs(target - state.fade_to) > kTargetEpsilon) {
        state.fade_from = state.alpha_now;
        state.fade_to = target;
        state.fade_start = now;
    }
}

void reap(AuraNodes& state, uint32_t spell) {
    detail::drop_spell(state.alpha, spell);
    detail::drop_spell(state.tint, spell);
    detail::drop_spell(state.anim_rate, spell);
}

// Reaping first makes a repeated arm replace the spell's entries instead of piling them up, and
// moves the spell to the front as the newest. The ramp is looked at once, after the insertions:
// re-arming 0.5 with 0.5 leaves it untouched, whereas a retarget between the two steps would
// restart it.
void install(AuraNodes& state, uint32_t spell, const std::vector<AuraNode>& nodes, float now) {
    reap(state, spell);
    for (const AuraNode& node : nodes) {
        std::visit(
            [&](const auto& n) {
                using N = std::decay_t<decltype(n)>;
                // Every node goes to the front, so of two nodes of one kind in the same list the
                // later one wins.
                if constexpr (std::is_same_v<N, AuraNode::Alpha>)
                    state.alpha.insert(state.alpha.begin(), {spell, n.opacity});
                else if constexpr (std::is_same_v<N, AuraNode::Tint>)
                    state.tint.insert(state.tint.begin(), TintEntry{spell, n.r, n.g, n.b});
                else
                    state.anim_rate.insert(state.anim_rate.begin(), {spell, n.rate});
            },
            node.v);
    }
    retarget(state, now);
}

float display_alpha(const net::NetEntity* unit, const entities::Creatures* creatures) {
    if (!unit || !creatures || !unit->display) return 1.0f;
    if (unit->kind != net::EntityKind::Player && unit->kind != net::EntityKind::Unit) return 1.0f;
    // A display without an opacity in the catalog counts as opaque, like a missing unit or
    // catalog. The value is not clamped here; target() does that.
    return creatures->display_base_alpha(*unit->display).value_or(1.0f);
}

// Call it after the change, since it prints the state as it stands. The whole opacity stack is
// listed, but only the front tint and rate. The check comes first so that no text is built while
// the trace is off.
void trace_edge(const char* label, engine::Entity unit, uint32_t spell, const AuraNodes& state) {
    if (!quarnel_assets::trace::enabled_for("aur")) return;
    std::string alphas = "[";
    for (size_t i = 0; i < state.alpha.size(); ++i) alphas += fmt::format("{}{}", i ? ", " : "", quarnel_bytes::debug_float(state.alpha[i].second));
    alphas += "]";
    const auto* tint = state.first_tint();
    const std::string tint_text = tint ? fmt::format(" tint=#{:02x}{:02x}{:02x}", tint->r, tint->g, tint->b) : "";
    const std::string rate_text = state.anim_rate.empty() ? "" : fmt::format(" animrate={}", state.anim_rate.front().second);
    quarnel_assets::trace::line("aur", fmt::format("{} e={} spell={} alpha={}{}{} -> base {:.2f} cur {:.2f} target {:.2f}", label,
                                                   unit, spell, alphas, tint_text, rate_text, state.base_alpha,
                                                   state.alpha_now, state.target()));
}

void refresh_base_alpha(engine::Option<engine::Res<engine::FrameTime>> clock, engine::Option<engine::Res<entities::Creatures>> creatures,
                        engine::Commands commands, BaseAlphaUnits units) {
    const float now = clock ? (*clock)->elapsed_secs() : 0.0f;
    const entities::Creatures* catalog = creatures ? &**creatures : nullptr;
    // The query's Changed filter limits the walk to units whose NetEntity changed, so a new
    // display is noticed here without comparing every unit each frame.
    for (auto [e, unit, nodes] : units) {
        const float w = display_alpha(&unit, catalog);
        if (nodes) {
            if (std::fabs((*nodes)->base_alpha - w) <= kTargetEpsilon) continue;
            engine::log::debug("aura_visual: e={} display {} base alpha {:.2f} -> {:.2f} (1 s ramp)", e,
                               detail::display_text(unit), (*nodes)->base_alpha, w);
            // Edited only once the opacity is known to differ. base_alpha must be set before
            // retarget, which reads it through target().
            AuraNodes& state = nodes->edit();
            state.base_alpha = w;
            retarget(state, now);
        } else if (w < 1.0f) {
            engine::log::debug("aura_visual: e={} display {} authors base alpha {:.2f} (1 s ramp)", e,
                               detail::display_text(unit), w);
            // Shown opaque at first, ramping to the display's own opacity over the first second.
            AuraNodes state = AuraNodes::settled_at(1.0f);
            state.base_alpha = w;
            const float target = std::clamp(w, 0.0f, 1.0f);
            // A display opacity within the epsilon of 1 is stored as the base but starts no ramp.
            if (std::fabs(target - 1.0f) > kTargetEpsilon) {
                state.fade_to = target;
                state.fade_start = now;
            }
            commands.entity(e).try_insert(std::move(state));
        }
    }
}

void drain_aura_procs(engine::MessageReader<AuraProc> procs, engine::Option<engine::Res<engine::FrameTime>> clock,
                      engine::Commands commands, engine::Query<engine::Entity, engine::Mut<AuraNodes>> states,
                      engine::Query<engine::Entity, const net::NetEntity&> units,
                      engine::Option<engine::Res<entities::Creatures>> creatures) {
    const float now = clock ? (*clock)->elapsed_secs() : 0.0f;
    const entities::Creatures* catalog = creatures ? &**creatures : nullptr;
    // The units that get their state in this frame, so that several messages build on one state.
    std::map<engine::Entity, AuraNodes> fresh;
    for (const AuraProc* proc : procs.read()) {
        if (const auto* arm = std::get_if<AuraProc::Arm>(&proc->v)) {
            // An arm without nodes changes nothing; it does not even drop the entries the spell
            // already has.
            if (arm->nodes.empty()) continue;
            if (auto held = states.get(arm->unit)) {
                AuraNodes& state = std::get<1>(*held).edit();
                install(state, arm->spell, arm->nodes, now);
                trace_edge("arm", arm->unit, arm->spell, state);
                continue;
            }
            auto it = fresh.find(arm->unit);
            if (it == fresh.end()) {
                const auto unit = units.get(arm->unit);
                const float w = display_alpha(unit ? &std::get<1>(*unit) : nullptr, catalog);
                // A first arm starts from the display's own opacity, not from 1: with a display at
                // 0.5 and an aura of 0.5 the unit ramps from 0.5 to 0.25.
                it = fresh.emplace(arm->unit, AuraNodes::settled_at(w)).first;
            }
            install(it->second, arm->spell, arm->nodes, now);
            trace_edge("arm", arm->unit, arm->spell, it->second);
        } else if (const auto* gone = std::get_if<AuraProc::Reap>(&proc->v)) {
            AuraNodes* state = nullptr;
            // Declared outside the branch because state points into what it hands out and is used
            // after the branch ends.
            std::optional<engine::Mut<AuraNodes>> held;
            if (auto found = states.get(gone->unit)) {
                held.emplace(std::get<1>(*found));
                state = &held->edit();
            } else if (auto it = fresh.find(gone->unit); it != fresh.end()) {
                state = &it->second;
            }
            if (!state) continue;
            reap(*state, gone->spell);
            // Unlike install, reap leaves the ramp alone, so the caller has to retarget.
            retarget(*state, now);
            trace_edge("reap", gone->unit, gone->spell, *state);
        }
    }
    // Inserted after all messages were read, so each unit gets one final state. That can have
    // empty stacks, if its auras were armed and reaped in the same frame.
    for (auto& [e, state] : fresh) commands.entity(e).try_insert(std::move(state));
}

}  // namespace quarnel_app::aura_visual

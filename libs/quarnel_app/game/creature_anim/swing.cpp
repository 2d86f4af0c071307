/*
 * Holds a reported melee swing per attacker until a marker in that attacker's animation releases
 * it as an impact, and plays the hit reaction as a weighted overlay on a unit. The routing runs in
 * a fixed order over one shared map: new swings are stored, markers consume them, stops flush the
 * rest, and entries of vanished attackers are dropped. The wound half keeps its state in the
 * driver's single wound slot, which the trigger fills, the upkeep fades and empties, and the
 * eviction clears early.
 */
#include "quarnel_app/game/creature_anim/swing.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/creature_anim/base_mode.hpp"

namespace quarnel_app::creature_anim::impact {

namespace {

std::string tag_text(const std::array<uint8_t, 4>& t) { return std::string(t.begin(), t.end()); }

// An empty position together with flushed set means that no marker timed the impact; the hand
// number counts only when hand_hit is true.
SwingImpact impact_of(const SwingMessage& s, std::optional<glm::vec3> at, bool hand_hit, uint8_t hand, bool flushed) {
    return SwingImpact{at, s.attacker, s.victim, s.seq, s.hit_info, s.victim_state, s.damage, s.melee_text,
                       hand_hit, hand, flushed};
}

}  // namespace

void route_swing_impacts(engine::MessageReader<SwingMessage> swings, engine::MessageReader<AnimSoundEvent> events,
                         engine::MessageReader<SwingFlush> flushes, engine::MessageWriter<SwingImpact> impacts,
                         engine::MessageWriter<DefenseAnim> defenses, engine::MessageWriter<SwingSlowdown> slowdowns,
                         engine::ResMut<PendingImpacts> pending_res,
                         engine::Query<engine::Entity, const quarnel_app::net::NetEntity&, engine::Opt<const quarnel_app::net::ObjectStore>> units) {
    auto& pending = pending_res->by_attacker;
    // 1. A new swing lands the one it supersedes at once.
    for (const SwingMessage* s : swings.read()) {
        // When the attacker already has an entry, try_emplace leaves it untouched, so the old
        // swing can still be announced before it is overwritten. Two swings of one attacker in the
        // same batch thus give one flushed impact and one pending entry.
        auto [it, fresh] = pending.try_emplace(s->attacker, PendingSwing{*s, false});
        if (!fresh) {
            impacts.write(impact_of(it->second.swing, std::nullopt, false, 0, true));
            driver::trace_line("fct", [&] {
                return fmt::format("flush supersede atk={} dmg={}", s->attacker, it->second.swing.damage);
            });
            it->second = PendingSwing{*s, false};
        }
    }
    // 2. The attacker's model markers time the impact and the defence.
    for (const AnimSoundEvent* e : events.read()) {
        const auto& t = e->tag;
        // The fourth character is the hand: "$AH2" is a hand hit with hand 2, while "$CAH" also
        // lands the swing but names no hand and reports 0.
        const bool hand_hit = t[0] == '$' && t[1] == 'A' && t[2] == 'H' && t[3] >= '0' && t[3] <= '3';
        const bool hit = hand_hit || (t[0] == '$' && t[1] == 'C' && t[2] == 'A' && t[3] == 'H');
        if (hit) {
            const auto it = pending.find(e->entity);
            if (it == pending.end()) {
                driver::trace_line("fct", [&] {
                    return fmt::format("impact tag={} atk={} NO-PENDING", tag_text(t), e->entity);
                });
                continue;
            }
            // Copied before the erase, which would leave a reference dangling. As the entry is
            // gone, a second hit marker finds nothing and a swing lands at most once.
            const PendingSwing p = it->second;
            pending.erase(it);
            driver::trace_line("fct", [&] {
                return fmt::format("impact tag={} atk={} dmg={}", tag_text(t), e->entity, p.swing.damage);
            });
            const uint32_t vs = p.swing.victim_state;
            // Decided before the loot test, so the attacker slows down even when the impact itself
            // is withheld.
            if (vs == 0 || vs == 2 || vs == 6) slowdowns.write(SwingSlowdown{p.swing.attacker});
            // A victim that is already lootable swallows the impact. Without a victim, or when its
            // object store can't be found, the flag stays false and the impact is written.
            bool lootable = false;
            if (p.swing.victim)
                if (const auto v = units.get(*p.swing.victim))
                    if (const auto* store = std::get<2>(*v)) lootable = store->fields.unit_lootable();
            if (!lootable)
                impacts.write(impact_of(p.swing, e->at, hand_hit, hand_hit ? uint8_t(t[3] - '0') : 0, false));
        } else if (t[0] == '$' && t[1] == 'C' && t[2] == 'P' && t[3] == 'P') {
            const auto it = pending.find(e->entity);
            // Only the first defence marker of a swing counts; the flag is set even if the victim
            // state calls for no defence animation.
            if (it == pending.end() || it->second.defended) continue;
            it->second.defended = true;
            const uint32_t vs = it->second.swing.victim_state;
            if (vs == 2 || vs == 3 || vs == 5 || vs == 8) {
                if (it->second.swing.victim) defenses.write(DefenseAnim{*it->second.swing.victim, vs});
                // This changes the stored swing, so the impact written later carries the cleared
                // bit: hit_info 0x6 arrives as 0x4. It needs the defence marker to come before the
                // hit marker.
                it->second.swing.hit_info &= ~0x2u;
            }
        }
    }
    // 3. An attack stop lands what still waits.
    for (const SwingFlush* f : flushes.read()) {
        // Stops are read after the markers, so a swing whose hit marker came in the same run lands
        // with its position and hand instead of as a flush.
        const auto it = pending.find(f->attacker);
        if (it == pending.end()) continue;
        impacts.write(impact_of(it->second.swing, std::nullopt, false, 0, true));
        driver::trace_line("fct", [&] {
            return fmt::format("flush stop atk={} dmg={}", f->attacker, it->second.swing.damage);
        });
        pending.erase(it);
    }
    // 4. Swings of attackers that are gone never land.
    if (!pending.empty()) std::erase_if(pending, [&](const auto& kv) { return !units.contains(kv.first); });
}

}  // namespace quarnel_app::creature_anim::impact

namespace quarnel_app::creature_anim::driver::wound {

// Starts a wound clip on the whole body or, when the clip has an upper-body node and nothing
// forces the full one, on that node alone. Stand state 7 leaves before the random draw.
void wound_trigger(engine::Entity unit, AnimDriver& d, play::AnimationPlayer& player, const play::Anims& anims,
                   const play::Catalog* data, play::Rng& rng, uint16_t wound_id, const MovementState& snapshot,
                   bool mounted) {
    if (snapshot.stand_state == 7) return;
    const uint16_t base = d.resolved_anim(anims, data).value_or(0);
    // Base ids 25 to 29 force the full body. So does wound 8 on an unmounted unit with none of the
    // masked movement bits: flags 0 gives full body, flags 0x1 does not.
    const bool full = (base >= 25 && base <= 29) || (wound_id == 8 && !mounted && (snapshot.flags & 0x20200F) == 0);
    const play::Clip* clip = find_resolved(anims, wound_id, data);
    // The draw comes before the clip test: every wound asked for steps the session's one random
    // state, so the later picks do not hang on which models lack a wound clip.
    const uint16_t roll = rng.draw();
    const play::Clip* v = clip ? anims.pick_variation(clip->animation_id, roll) : nullptr;
    // The positive duration matters later too, as wound_upkeep divides by it.
    if (!v || !(v->duration > 0)) {
        trace_line("fct", [&] {
            return fmt::format("wound trigger unit={} id={} SKIPPED (no playable clip, or a zero span)", unit,
                               wound_id);
        });
        return;
    }
    const bool masked = !full && v->upper_node.has_value();
    const uint32_t node = masked ? *v->upper_node : v->node;
    // The previous wound stops first; otherwise a repeat on the same node would be mistaken for
    // the base track by the check below.
    if (d.wound.state != WoundSlot::Empty) {
        player.stop(d.wound.node);
        d.wound = {};
    }
    // The slot must stay empty here: had it taken this node, its expiry would stop the base
    // animation.
    if (player.is_playing_animation(node)) {
        trace_line("fct", [&] {
            return fmt::format("wound trigger unit={} id={} SKIPPED (the base track owns the node)", unit,
                               wound_id);
        });
        return;
    }
    // 3 is the weight wound_upkeep computes at the very start of the fade, so there is no jump on
    // its first run. A masked wound over a running overlay starts at 27.
    const float h = masked && d.overlay.state != Overlay::None ? 9.0f : 1.0f;
    player.start(node).set_weight(3.0f * h);
    d.wound = {node, v->duration, uint8_t(masked ? WoundSlot::Masked : WoundSlot::FullBody)};
    trace_line("fct", [&] {
        return fmt::format("wound trigger unit={} id={} masked={} span={:.3f} base={} others={}", unit, wound_id,
                           masked, v->duration, base, h);
    });
}

void wound_upkeep(engine::Entity unit, AnimDriver& d, play::AnimationPlayer& player) {
    if (d.wound.state == WoundSlot::Empty) return;
    if (auto* a = player.animation_mut(d.wound.node); a && !a->is_finished()) {
        // x is the part of the clip still to play. The smoothed share s falls from 0.75 to 0, and
        // s / (1 - s) is the weight that takes this share against a total of 1: x = 1 gives 3, x =
        // 0.5 gives 0.375 / 0.625 = 0.6, x = 0 gives 0. The 0.75 cap also keeps the divisor at
        // 0.25 or more.
        const float x = std::clamp(1.0f - a->seek_time / d.wound.span, 0.0f, 1.0f);
        const float s = (3.0f - 2.0f * x) * x * x * 0.75f;
        // Read again on each run, so an overlay that starts or ends during the wound rescales it.
        const float g = d.wound.state == WoundSlot::Masked && d.overlay.state != Overlay::None ? 9.0f : 1.0f;
        a->weight = g * s / (1.0f - s);
        return;
    }
    // Reached when the clip has finished or the player no longer has the node; both free the slot
    // for the next wound.
    player.stop(d.wound.node);
    d.wound = {};
    trace_line("fct", [&] { return fmt::format("wound expire unit={} (λ reached 0, slot released)", unit); });
}

// The two flags say which kind of wound may be removed; one of the other kind keeps playing.
// Removal is immediate, without the fade of wound_upkeep.
void wound_evict(engine::Entity unit, AnimDriver& d, play::AnimationPlayer& player, bool if_masked, bool if_full_body) {
    if (d.wound.state == WoundSlot::Empty) return;
    const bool masked = d.wound.state == WoundSlot::Masked;
    if (!(masked ? if_masked : if_full_body)) return;
    player.stop(d.wound.node);
    d.wound = {};
    trace_line("fct", [&] {
        return fmt::format("wound evict unit={} masked={} (a blended re-arm took the bone's secondary)", unit,
                           masked);
    });
}

}  // namespace quarnel_app::creature_anim::driver::wound

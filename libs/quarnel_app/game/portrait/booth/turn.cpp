/*
 * Advances the crossfades of pane booths pass by pass, turns booth cards to their camera and
 * writes sampled alpha into parts. drive_booth_turn takes the request left in a booth's BoothTurn,
 * lets arm_turn start the clip, then applies the fade weights in the same pass, so a newly armed
 * clip gets its first weight at once. BoothTurn carries the state from one pass to the next, and
 * its node numbers make sense only for the player now on the stage. The card and alpha systems
 * share nothing with the turns.
 */
#include "quarnel_app/game/portrait/booth/turn.hpp"

#include <algorithm>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/mesh_tag.hpp"

namespace quarnel_app::portrait::booth {

namespace {

using quarnel_assets::model::anims::ModelAnimations;

// The smooth step of a crossfade's remaining fraction: 1 at its start, 0 at its end.
float smooth(float r) { return r * r * (3.0f - 2.0f * r); }

void set_weight(engine::AnimationPlayer& player, uint32_t node, float weight) {
    if (auto* a = player.animation_mut(node)) a->weight = weight;
}

}  // namespace

// The new fade is worked out in locals and stored in `turn` at the end, so both false returns
// leave `turn` and the player as they were. Only starting weights are set here; drive_booth_turn
// moves them afterwards.
bool arm_turn(engine::AnimationPlayer& player, const ModelAnimations& animations,
              const creature_anim::AnimData& anim_data, quarnel_assets::anim_rng::AnimRng& rng, BoothTurn& turn,
              uint16_t id, double now) {
    // `current` is empty after a rebuild or a lost rig; the Stand clip then counts as the one
    // playing, so the first turn still has something to fade from.
    std::optional<uint32_t> outgoing = turn.current;
    if (!outgoing)
        if (const auto* stand = animations.find(animations.resolve(0, anim_data.catalog).first)) outgoing = stand->node;
    if (animations.resolve(id, anim_data.catalog).first != id) return false;
    // The generator is shared by all booths and advances even when no variation is found below.
    // The roll is 15 bits wide, 0 to 32767.
    rng.state = rng.state * 214013u + 2531011u;
    const auto roll = uint16_t((rng.state >> 16) & 0x7FFFu);
    const auto* clip = animations.pick_variation(id, roll);
    if (!clip) return false;
    const uint32_t node = clip->node;
    const bool loops = (clip->flag & 1) != 0;
    float blend = clip->blend_time;

    bool fading = turn.fading;
    double fade_end = turn.fade_end;
    uint32_t fade_from = turn.fade_from;
    float fade_len = turn.fade_len;
    // Tells whether the old source still has more than half the weight. With fade_len 0.2 and
    // fade_end 10.2, at 10.05 the remaining 0.75 smooths to 0.84 (true); at 10.15 the remaining
    // 0.25 smooths to 0.16 (false). Testing `fading` first keeps a zero fade_len out of the
    // division.
    const bool first_half =
        turn.fading && smooth(float(std::clamp((turn.fade_end - now) / double(turn.fade_len), 0.0, 1.0))) > 0.5f;
    if (first_half) {
        // The target that was fading in is cut; the running fade goes on from the same node.
        if (outgoing && *outgoing != node) player.stop(*outgoing);
        fading = true;
    } else {
        blend = std::max(blend, 0.0f);
        // The outgoing clip becomes the new source, and only one source is tracked, so the older
        // one must stop here or nothing would stop it later. It is spared when it is also the new
        // or the outgoing node.
        if (turn.fading && turn.fade_from != node && (!outgoing || turn.fade_from != *outgoing))
            player.stop(turn.fade_from);
        // Restarting the same node or a zero blend time means a hard cut at full weight. Hence
        // `fading` implies fade_len above 0, which the divisions by it rely on.
        fading = outgoing && *outgoing != node && blend > 0.0f;
        fade_end = now + double(blend);
        fade_from = outgoing.value_or(0);
        fade_len = blend;
    }

    auto& a = player.start(node);
    a.set_repeat(loops ? engine::RepeatAnimation::forever() : engine::RepeatAnimation::never()).set_speed(1.0f);
    a.seek_to(0.0f);
    a.set_weight(fading ? 0.0f : 1.0f);
    if (!fading && outgoing && *outgoing != node) player.stop(*outgoing);

    turn.current = node;
    turn.fading = fading;
    turn.fade_end = fade_end;
    turn.fade_from = fade_from;
    turn.fade_len = fade_len;
    return true;
}

void drive_booth_turn(engine::Option<engine::Res<engine::RealTime>> clock, engine::ResMut<Booths> booths,
                      engine::Option<engine::Res<creature_anim::AnimData>> anim_data, TurnRigs rigs,
                      engine::Option<engine::ResMut<quarnel_assets::anim_rng::AnimRng>> rng) {
    if (!anim_data || !rng) return;
    const creature_anim::AnimData& data = (*anim_data).get();
    const double now = clock ? (*clock)->elapsed_secs_f64() : 0.0;
    const double hold = now + kTurnHoldSecs;
    for (auto& [name, booth] : booths.bypass_change_detection().map) {
        if (!booth.is_pane) continue;
        BoothTurn& turn = booth.turn;
        auto rig = rigs.get(booth.stage);
        // Without a rig the stored nodes have no player to refer to, so the state is dropped,
        // along with any request, before another model arrives.
        if (!rig) {
            turn.held = false;
            turn.fading = false;
            turn.current.reset();
            turn.request.reset();
            continue;
        }
        auto& [entity, player_mut, animations] = *rig;
        engine::AnimationPlayer& player = player_mut.edit();
        auto& generator = (*rng).bypass_change_detection();
        // A request lives for one pass, whether or not it can be armed.
        const std::optional<uint16_t> request = std::exchange(turn.request, std::nullopt);
        if (request) {
            // Repeating the held turn only extends the hold, so the clip isn't restarted each
            // frame. Stand while nothing is held needs no work; anything else is armed, and if
            // that fails the earlier hold simply runs out.
            if (turn.held && *request == turn.held_anim) {
                turn.hold_until = hold;
            } else if (!turn.held && *request == 0) {
            } else if (arm_turn(player, animations, data, generator, turn, *request, now)) {
                turn.held = *request != 0;
                turn.held_anim = *request;
                turn.hold_until = hold;
            }
        }
        // A turn last requested at 5.0 is held until 5.1, and the first pass after that arms
        // Stand. `held` is cleared even if Stand can't be armed, so this isn't retried every
        // frame.
        if (turn.held && now > turn.hold_until) {
            (void)arm_turn(player, animations, data, generator, turn, 0, now);
            turn.held = false;
        }
        if (turn.fading) {
            const float r = float((turn.fade_end - now) / double(turn.fade_len));
            if (r <= 0.0f) {
                turn.fading = false;
                // A fade back to the node it started from ends with that node still playing.
                if (turn.current != turn.fade_from) player.stop(turn.fade_from);
                if (turn.current) set_weight(player, *turn.current, 1.0f);
            } else {
                // The two weights add up to 1: at r = 0.75 the source gets 0.84 and the target
                // 0.16. The cap matters when `now` falls back to 0 for want of a clock, which can
                // push r above 1.
                const float s = smooth(std::min(r, 1.0f));
                set_weight(player, turn.fade_from, s);
                if (turn.current) set_weight(player, *turn.current, 1.0f - s);
            }
        }
    }
}

void face_booth_billboards(CardCameras cameras, CardParents parents, Cards cards) {
    for (auto [card, parent, layers, local] : cards) {
        std::optional<glm::mat4> eye;
        for (auto [tag, global, camera_layers, camera] : cameras)
            if (camera.active && camera_layers.intersects(layers)) {
                eye = global.m;
                break;
            }
        // A card with no matching camera or no parent transform keeps its last rotation.
        if (!eye) continue;
        const auto parent_global = parents.get(parent.parent);
        if (!parent_global) continue;
        const auto basis = quarnel_world::billboard::CameraBasis::from(*eye);
        const glm::quat world = quarnel_world::billboard::billboard_basis(
            quarnel_world::billboard::BillboardKind(card.kind), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), basis.forward,
            basis.right, basis.up);
        const glm::quat parent_rotation = std::get<0>(*parent_global).compute_transform().rotation;
        // The local rotation is applied on top of the parent's, so the parent's is taken out
        // first: parent * inverse(parent) * world gives world, however the stage is turned.
        local.edit().rotation = glm::inverse(parent_rotation) * world;
    }
}

void push_booth_mat_alpha(AlphaParts parts) {
    for (auto [anim, tag, visibility] : parts) {
        const float a = anim.value;
        const engine::Visibility want = a <= 0.0f ? engine::Visibility::Hidden : engine::Visibility::Inherited;
        // Visibility and tag are compared before editing, so a part whose alpha is steady gets no
        // write.
        if (visibility.get() != want) visibility.edit() = want;
        const uint32_t word = quarnel_world::mesh_tag::with_alpha(tag.get().v, a);
        if (tag.get().v != word) tag.edit().v = word;
    }
}

}  // namespace quarnel_app::portrait::booth

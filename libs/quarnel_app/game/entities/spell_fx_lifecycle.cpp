/*
 * Starts an effect model's first clip and then swaps clips on its player as the effect ages. `arm`
 * returns the FxAnimLife record, from which `advance_fx_anim` learns on each run which clip is
 * playing and whether the root still waits to move on. An FxDecay on the root overrides that state
 * and ends the record.
 */
#include "quarnel_app/game/entities/spell_fx_lifecycle.hpp"

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_app::entities::spell_fx {

FxAnimLife FxAnimLife::arm(engine::AnimationPlayer& player, const quarnel_assets::model::anims::AnimClip& clip,
                           uint8_t life) {
    auto& play = player.start(clip.node);
    // Life 2 loops whatever the clip says; the other kinds loop only when the clip's flag is 1.
    if (life == 2 || clip.flag == 1) play.repeat_forever();
    // Only life 1 starts unparked; with any other kind the root stays on this clip until FxDecay
    // arrives.
    return FxAnimLife{life != 1, uint32_t(clip.node)};
}

}  // namespace quarnel_app::entities::spell_fx

namespace quarnel_app::entities::spell_fx::lifecycle {

using quarnel_assets::model::anims::ModelAnimations;

std::optional<float> decay_span(const ModelAnimations* animations) {
    if (!animations) return std::nullopt;
    const auto* clip = animations->find(kDeathClip);
    if (!clip) return std::nullopt;
    return clip->duration;
}

void trace_leg(std::string_view label, engine::Entity entity, uint16_t anim) {
    if (!quarnel_assets::trace::enabled_for("fx")) return;
    quarnel_assets::trace::line(
        "fx", fmt::format("leg {} e={} anim={}", label, quarnel_world::wmo_portal::entity_text(entity), anim));
}

void advance_fx_anim(engine::Commands cmds,
                     engine::Query<engine::Entity, engine::Mut<FxAnimLife>, engine::Mut<engine::AnimationPlayer>,
                                   const ModelAnimations&, engine::Opt<const FxDecay>>
                         roots) {
    for (auto [e, life, player, anims, decay] : roots) {
        // Decay is tested before `parked`, so a parked root still gets its death clip.
        if (decay) {
            if (const auto* death = anims.find(kDeathClip)) {
                auto& p = player.edit();
                p.stop(life->node);
                p.start(death->node);  // once, from its start, even when it played before
            }
            // Once: the life cycle ends here (a root gone by then is no fault).
            cmds.entity(e).queue([](engine::World& w, engine::Entity root) {
                // Without FxAnimLife the root no longer matches this query, so the next run does
                // not restart the death clip.
                if (w.alive(root)) w.remove<FxAnimLife>(root);
            });
            continue;
        }
        if (life->parked) continue;
        const auto* now = player->animation(life->node);
        if (!now || now->completions == 0) continue;
        if (const auto* hold = anims.find(kHoldClip)) {
            auto& p = player.edit();
            p.stop(life->node);
            p.start(hold->node).repeat_forever();
            // The hold node replaces the first one, so that a later decay stops the clip that is
            // really playing.
            life.set(FxAnimLife{true, uint32_t(hold->node)});
            trace_leg("hold", e, kHoldClip);
        } else {
            life.set(FxAnimLife{true, life->node});
            trace_leg("park", e, 0);
        }
    }
}

}  // namespace quarnel_app::entities::spell_fx::lifecycle

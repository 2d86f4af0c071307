// From the bake records of a still model (the pre-game character, its pet, the dressing room) to
// the booth scene's records. Every base material goes through the caller's lane (a callable from a
// base material handle to the handle drawn: the booth's lit variant, or the base itself); the
// blended and pre-fill twins are kept only while the model is drawn faded (alpha below 1).
#pragma once

#include <optional>

#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/preview_bakes.hpp"

namespace quarnel_app::portrait::glue_booth {

// The twins of a record through `lane`; none at full opacity.
template <class Lane>
booth::BoothTwins preview_twins(const std::optional<MaterialHandle>& blend, const std::optional<MaterialHandle>& prefill,
                                float alpha, Lane&& lane) {
    booth::BoothTwins twins;
    if (!(alpha < 1.0f)) return twins;
    if (blend) twins.blend = lane(*blend);
    if (prefill) twins.prefill = lane(*prefill);
    return twins;
}

// A part: meshes copied, the material through the lane, the twins while faded. The transparency
// track and material animation are left off: a bake's parts hold still.
template <class Lane>
booth::BoothPart to_booth_part(const PreviewPart& part, float alpha, Lane&& lane) {
    booth::BoothPart out;
    out.mesh = part.mesh;
    out.skinned_mesh = part.skinned_mesh;
    out.material = lane(part.material);
    out.twins = preview_twins(part.blend, part.prefill, alpha, lane);
    return out;
}

template <class Lane>
booth::BoothRider to_booth_rider(const PreviewRider& rider, float alpha, Lane&& lane) {
    booth::BoothRider out;
    out.mesh = rider.mesh;
    out.material = lane(rider.material);
    out.twins = preview_twins(rider.blend, rider.prefill, alpha, lane);
    out.offset = rider.offset;
    out.joint = rider.joint;
    return out;
}

template <class Lane>
booth::BoothBillboardSpec to_booth_billboard(const PreviewBillboard& card, float alpha, Lane&& lane) {
    booth::BoothBillboardSpec out;
    out.mesh = card.mesh;
    out.material = lane(card.material);
    out.twins = preview_twins(card.blend, card.prefill, alpha, lane);
    out.offset = card.offset;
    out.joint = card.joint;
    out.kind = card.kind;
    return out;
}

inline booth::BoothEffects to_booth_effects(const PreviewEffects& effects) {
    return booth::BoothEffects{effects.emitters, effects.offset, effects.joint};
}

}  // namespace quarnel_app::portrait::glue_booth

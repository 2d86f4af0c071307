#include "quarnel_app/game/portrait/stable.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/portrait/parts.hpp"

namespace quarnel_app::portrait {

namespace {
constexpr engine::log::Target kLog{"quarnel_app::portrait"};
}  // namespace

void sync_stable_standin(engine::Commands commands, engine::Res<StableBooth> booth,
                         engine::Option<engine::Res<entities::Creatures>> creatures, engine::ResMut<StableStandIn> stand_in) {
    // A stabled pet that is not the live one is wanted; the live pet needs no stand-in.
    const std::optional<uint32_t> wish = booth->pet ? std::nullopt : booth->display;
    // Going from display 10 to 20 removes the old root with its children, spawns a new root and
    // clears built. Going from 10 to none only removes.
    if (stand_in.get().display != wish) {
        StableStandIn& s = stand_in.edit();
        if (s.stand_in) {
            auto old = commands.entity(*s.stand_in);
            engine::despawn_recursive(old);
            s.stand_in.reset();
        }
        s.display = wish;
        s.built = false;
        if (wish) s.stand_in = commands.spawn(PortraitStandIn{*wish}, engine::Transform{}, engine::Visibility::Hidden).id();
    }
    const StableStandIn& s = stand_in.get();
    // Returning with built still false is the retry: while the catalogue or the model's parts are
    // absent, the next run tries again.
    if (s.built || !creatures || !s.stand_in || !wish) return;
    const auto rig = (*creatures)->display_rig(*wish);
    if (!rig || !rig->parts) return;

    std::vector<PortraitPart> parts;
    std::vector<PortraitBillboard> cards;
    for (const auto& part : *rig->parts) {
        // A part with billboard data becomes a card that keeps its bone and kind; any other
        // becomes a plain part. No part lands in both lists.
        if (part.billboard)
            cards.push_back({std::nullopt, part.mesh, part.material, std::nullopt, part.billboard->bone,
                             uint8_t(part.billboard->kind)});
        else
            parts.push_back({part.mesh, part.material, part.skinned_mesh});
    }
    const engine::Entity root = *s.stand_in;
    // Children inherit visibility, so the hidden root keeps them all out of the world view.
    for (auto& p : parts)
        commands.spawn(engine::Transform{}, engine::Visibility::Inherited, std::move(p), engine::ChildOf{root});
    for (auto& c : cards)
        commands.spawn(engine::Transform{}, engine::Visibility::Inherited, std::move(c), engine::ChildOf{root});
    stand_in.edit().built = true;
    // The loops above moved from the elements but did not shrink the vectors, so both counts still
    // hold.
    engine::log::debug(kLog, "stable booth: stand-in for display {} — {} part(s), {} camera-facing", *wish, parts.size(),
                       cards.size());
}

}  // namespace quarnel_app::portrait

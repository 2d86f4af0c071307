/*
 * Compares each hand's wish with what the player is doing and starts or stops the grip node only
 * when the two differ, so a grip already running is not restarted on every run.
 */
#include "quarnel_app/game/creature_anim/grip.hpp"

namespace quarnel_app::creature_anim::driver::grip {

void drive_hand_grip(engine::Query<const HandGrip&, const quarnel_assets::model::anims::ModelAnimations&,
                                   engine::Mut<engine::AnimationPlayer>>
                         units) {
    for (auto [grip, anims, player] : units) {
        // The hands are settled separately: a model with a grip node for one hand only still
        // closes that one.
        const std::pair<bool, std::optional<engine::AnimationNodeIndex>> hands[] = {
            {grip.right, anims.right_grip_node}, {grip.left, anims.left_grip_node}};
        for (const auto& [wants, node] : hands) {
            if (!node) continue;
            const bool on = player.get().is_playing_animation(*node);
            // Read through get() so that a player whose grips already match stays unchanged.
            if (wants && !on)
                player.edit().start(*node).repeat_forever().set_weight(kGripWeight);
            else if (!wants && on)
                player.edit().stop(*node);
        }
    }
}

}  // namespace quarnel_app::creature_anim::driver::grip

// The scratch in which one rig's world matrices are composed (kept from frame to frame), and the
// immediate writing of a rig's palette rows without billboards.
#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "quarnel_world/billboard.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_world::rig_anim {

struct RigWorldScratch {
    std::vector<glm::mat4> worlds;
    std::vector<bool> special;  // the joint or an ancestor is parent-flagged or turned to the camera

    // World matrices of every joint from `root` (the host's rebased world matrix); billboarded
    // joints turn toward the camera when there is one.
    void compose(const RigPose& pose, const glm::mat4& root, const std::optional<billboard::CameraBasis>& cam);
};

// The rig's rows at once, from its pose and its host's global transform, without billboards.
void seed_rig_rows(const RigPose& pose, const engine::GlobalTransform& host, const rig_palette::RigSkin& skin,
                   std::span<const glm::mat4> inverse_bind, rig_palette::RigPalettes& pal);

}  // namespace quarnel_world::rig_anim

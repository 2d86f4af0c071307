// The booth trace (QUARNEL_BOOTH_LOG): one line on standard error per booth build, per framing and
// per change of a posed booth's skeleton extent. While the switch is off nothing is formatted.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/look.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::portrait {

// "[booth] paperdoll bake parts=9 riders=2 billboards=0 fx=1/3 at=[1, 26] grip=[true, false]".
[[nodiscard]] std::string bake_line(std::string_view booth, std::string_view what, size_t parts,
                                    std::span<const PortraitRider* const> riders,
                                    std::span<const PortraitBillboard* const> billboards,
                                    std::span<const PortraitEffects* const> effects);
// Writes the bake line when the trace is on; `what` is "bake" after a build, "wait-anchors" while a
// display's anchors are not known yet.
void log_bake(std::string_view booth, std::string_view what, size_t parts, std::span<const PortraitRider* const> riders,
              std::span<const PortraitBillboard* const> billboards, std::span<const PortraitEffects* const> effects);

// "[booth] NAME frame eye=(x,y,z) authored_cam=B pivot=H head_y=Y gr=W": the camera translation of a
// placement and the anchors it was framed from.
[[nodiscard]] std::string frame_line(std::string_view booth, glm::vec3 eye, const framing::DisplayAnchors& anchors);
void log_frame(std::string_view booth, glm::vec3 eye, const framing::DisplayAnchors& anchors);

// A pose's joint extent in hundredths: min x, y, z, max x, y, z.
using PoseExtent = std::array<int32_t, 6>;
struct PoseBounds {
    glm::vec3 min{3.4028235e38f}, max{-3.4028235e38f};
};
[[nodiscard]] PoseBounds pose_bounds(std::span<const glm::mat4> joints);
[[nodiscard]] PoseExtent pose_extent(const PoseBounds& bounds);
[[nodiscard]] std::string pose_line(std::string_view booth, size_t joints, const PoseBounds& bounds);

// Each frame while the trace is on: a pose line for every booth whose stage extent changed.
struct PoseMemo {
    std::unordered_map<std::string, PoseExtent> last;
};
void log_booth_pose(engine::Option<engine::Res<Booths>> booths, engine::Query<const quarnel_world::rig_anim::RigPose&> poses,
                    engine::Local<PoseMemo> memo);

}  // namespace quarnel_app::portrait

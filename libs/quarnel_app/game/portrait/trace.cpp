/*
 * Formats the booth trace and writes it to standard error. Bake and frame lines are built by one
 * function and written by another that checks the switch first, so the text can also be had
 * without output. The pose trace compares each booth's joint box, rounded to hundredths, with the
 * one kept in PoseMemo, so a still pose prints once instead of every frame.
 */
#include "quarnel_app/game/portrait/trace.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "quarnel_app/game/portrait/registry.hpp"

namespace quarnel_app::portrait {

namespace {

// Rounds to whole hundredths, so 1.234 gives 123. The clamps come before the cast because casting
// a double outside the int32_t range is undefined; infinities are clamped too, and NaN gives 0.
int32_t hundredths(float v) {
    const double scaled = std::round(double(v) * 100.0);
    if (std::isnan(scaled)) return 0;
    if (scaled >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (scaled <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

// Three decimals; not-a-number is written "NaN".
std::string decimals3(float v) { return std::isnan(v) ? std::string("NaN") : fmt::format("{:.3f}", v); }

void write_line(const std::string& line) { std::fputs(line.c_str(), stderr); }

}  // namespace

std::string bake_line(std::string_view booth, std::string_view what, size_t parts,
                      std::span<const PortraitRider* const> riders, std::span<const PortraitBillboard* const> billboards,
                      std::span<const PortraitEffects* const> effects) {
    std::vector<uint16_t> at;
    for (const auto* r : riders)
        if (r->attachment) at.push_back(*r->attachment);
    for (const auto* b : billboards)
        if (b->attachment) at.push_back(*b->attachment);
    for (const auto* e : effects)
        if (e->attachment) at.push_back(*e->attachment);
    // std::unique drops only neighbouring duplicates, so the sort has to come first: 26, 1, 26
    // prints as [1, 26].
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    size_t emitters = 0;
    for (const auto* e : effects) emitters += e->emitters.size();
    const uint16_t grip = hand_grip(riders, billboards, effects);
    // The low byte of the grip sets the first flag and the high byte the second, so 0x0100 prints
    // as [false, true].
    const std::array<bool, 2> hands{(grip & 0x00FFu) != 0, (grip & 0xFF00u) != 0};
    return fmt::format("[booth] {} {} parts={} riders={} billboards={} fx={}/{} at={} grip={}\n", booth, what, parts,
                       riders.size(), billboards.size(), effects.size(), emitters, at, hands);
}

void log_bake(std::string_view booth, std::string_view what, size_t parts, std::span<const PortraitRider* const> riders,
              std::span<const PortraitBillboard* const> billboards, std::span<const PortraitEffects* const> effects) {
    if (!booth_log()) return;
    write_line(bake_line(booth, what, parts, riders, billboards, effects));
}

std::string frame_line(std::string_view booth, glm::vec3 eye, const framing::DisplayAnchors& anchors) {
    // A missing head anchor prints the same NaN as a head height that is not a number.
    const std::string head_y = anchors.head ? decimals3(anchors.head->y) : std::string("NaN");
    return fmt::format("[booth] {} frame eye=({},{},{}) authored_cam={} pivot={} head_y={} gr={}\n", booth, decimals3(eye.x),
                       decimals3(eye.y), decimals3(eye.z), anchors.portrait_camera.has_value(), decimals3(anchors.height), head_y,
                       decimals3(anchors.width));
}

void log_frame(std::string_view booth, glm::vec3 eye, const framing::DisplayAnchors& anchors) {
    if (!booth_log()) return;
    write_line(frame_line(booth, eye, anchors));
}

// Boxes the joint translations, which glm keeps in the fourth column. With no joints the starting
// values come back with min above max, and pose_extent clamps them to the int32_t limits.
PoseBounds pose_bounds(std::span<const glm::mat4> joints) {
    PoseBounds b;
    for (const glm::mat4& m : joints) {
        const glm::vec3 t(m[3]);
        b.min = glm::min(b.min, t);
        b.max = glm::max(b.max, t);
    }
    return b;
}

PoseExtent pose_extent(const PoseBounds& b) {
    return {hundredths(b.min.x), hundredths(b.min.y), hundredths(b.min.z),
            hundredths(b.max.x), hundredths(b.max.y), hundredths(b.max.z)};
}

std::string pose_line(std::string_view booth, size_t joints, const PoseBounds& b) {
    return fmt::format("[booth] {} posed-bones n={} min=({},{},{}) max=({},{},{})\n", booth, joints, decimals3(b.min.x),
                       decimals3(b.min.y), decimals3(b.min.z), decimals3(b.max.x), decimals3(b.max.y), decimals3(b.max.z));
}

void log_booth_pose(engine::Option<engine::Res<Booths>> booths, engine::Query<const quarnel_world::rig_anim::RigPose&> poses,
                    engine::Local<PoseMemo> memo) {
    if (!booth_log() || !booths || (*booths)->map.empty()) return;
    for (const auto& [name, booth] : (*booths)->map) {
        const auto pose = poses.get(booth.stage);
        if (!pose) {
            // Forgetting the booth makes the next pose on its stage print even if its extent
            // equals the last one printed.
            memo->last.erase(name);
            continue;
        }
        const quarnel_world::rig_anim::RigPose& rig = std::get<0>(*pose);
        const PoseBounds bounds = pose_bounds(rig.joint_matrices);
        const PoseExtent extent = pose_extent(bounds);
        // An existing entry is left as it was, so it can be compared; a fresh one always prints. A
        // bound moving from 0.101 to 0.104 rounds to 10 both times and stays silent.
        auto [it, fresh] = memo->last.try_emplace(name, extent);
        if (!fresh && it->second == extent) continue;
        it->second = extent;
        write_line(pose_line(name, rig.joint_count(), bounds));
    }
}

}  // namespace quarnel_app::portrait

/*
 * Packs tile rectangles into a square atlas and works out the transforms that make each scene land
 * in its cell. pack_atlas reruns shelf_pack on a doubled side until each size has a cell or the
 * largest side is reached; a cell then feeds ortho_root or frame_perspective. Cell origins count
 * down from the atlas top while world y runs up, so ortho_root flips y, whereas frame_perspective
 * hands the origin to its viewport unchanged. No state is kept between calls.
 */
#include "quarnel_app/interface/ui_models/layout.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "quarnel_app/session/vec_text.hpp"

namespace quarnel_app::ui_models {

std::vector<Cell> shelf_pack(std::span<const std::array<uint32_t, 2>> sizes, uint32_t side) {
    std::vector<Cell> cells;
    cells.reserve(sizes.size());
    // 64-bit sums: a request of any size stops the packing instead of wrapping.
    uint64_t x = kCellGap, y = kCellGap, row = 0;
    const uint64_t s = side;
    for (const auto& [w, h] : sizes) {
        // A cell needs the gap on both sides, so 508 is the widest that fits a side of 512.
        // Breaking instead of skipping keeps cells[i] paired with sizes[i].
        if (uint64_t(w) + 2 * kCellGap > s || uint64_t(h) + 2 * kCellGap > s) break;
        // With side 512 and sizes 300×100 and 300×200, the first cell sits at (2, 2) and moves x
        // to 304; 304 + 300 + 2 exceeds 512, so the second opens a shelf at y = 2 + 100 + 2 = 104.
        if (x + w + kCellGap > s) {
            x = kCellGap;
            y += row + kCellGap;
            row = 0;
        }
        if (y + h + kCellGap > s) break;
        cells.push_back(Cell{{uint32_t(x), uint32_t(y)}, {w, h}});
        row = std::max<uint64_t>(row, h);
        x += uint64_t(w) + kCellGap;
    }
    return cells;
}

AtlasPacking pack_atlas(std::span<const std::array<uint32_t, 2>> sizes) {
    AtlasPacking out;
    if (sizes.empty()) return out;
    uint32_t side = kAtlasMinSide;
    for (;;) {
        out.side = side;
        out.cells = shelf_pack(sizes, side);
        // Two sizes of 508×300 would need 606 rows at side 512, so one is left out; at 1024 they
        // share a shelf that ends at 1022. The side test ends the loop when some size never fits.
        if (out.cells.size() == sizes.size() || side >= kAtlasMaxSide) return out;
        side *= 2;
    }
}

engine::Image atlas_image(uint32_t side) {
    engine::Image img = engine::Image::render_target(side, side, engine::gpu::Format::RGBA16F);
    img.desc.label = "ui model tile atlas";
    img.desc.usage = engine::gpu::CopyDst | engine::gpu::Sampled | engine::gpu::Attachment | engine::gpu::CopySrc;
    // RGBA16F takes 8 bytes per pixel: four channels of two bytes.
    img.data.assign(size_t(side) * side * 8, 0);
    img.keep_cpu = true;
    img.keep_gpu = true;
    return img;
}

engine::Ortho atlas_projection(uint32_t side) {
    engine::Ortho o;
    o.area = glm::vec2(float(side), float(side));
    o.near = kTileNear;
    o.far = kTileFar;
    return o;
}

engine::Transform atlas_camera_transform(uint32_t side) {
    return engine::Transform::from_xyz(float(side) / 2.0f, float(side) / 2.0f, kTileCameraZ);
}

// At facing 0 this is (0.5, 0.5, -0.5, -0.5), which takes y to z, z to -x and x to -y. That
// cancels the axis change seen in perspective_root, so served x, y and z run along atlas x, y and
// depth.
glm::quat ortho_rotation(float facing) {
    const float s = std::sin(facing / 2.0f), c = std::cos(facing / 2.0f);
    // glm's constructor takes w first.
    return glm::quat((s + c) / 2.0f, (s + c) / 2.0f, (s - c) / 2.0f, (s - c) / 2.0f);
}

engine::Transform ortho_root(const Cell& cell, uint32_t side, const TileRequest& r) {
    const float k = r.pos_px_per_unit;
    const float x = float(cell.origin[0]);
    // The cell's lower edge in world units: origin y 2 and height 100 in a side of 512 give 410.
    const float bottom = float(side) - float(uint64_t(cell.origin[1]) + cell.size[1]);
    engine::Transform t;
    t.translation = glm::vec3(x + r.position[0] * k, bottom + r.position[1] * k, r.position[2] * k);
    t.rotation = ortho_rotation(r.facing);
    t.scale = glm::vec3(r.px_per_unit);
    return t;
}

engine::Transform perspective_root(const TileRequest& r) {
    engine::Transform t;
    t.rotation = glm::quat(std::cos(r.facing / 2.0f), 0.0f, std::sin(r.facing / 2.0f), 0.0f);
    const auto& p = r.cam_position;
    // Served axes to engine axes: (1, 2, 3) becomes (-2, 3, -1).
    t.translation = glm::vec3(-p[1], p[2], -p[0]);
    t.scale = glm::vec3(r.cam_scale);
    return t;
}

uint32_t pane_camera_time(const Tile& tile, std::span<const quarnel_assets::m2::M2SequenceInfo> sequences,
                          std::optional<uint16_t> sequence, uint32_t head_ms) {
    uint32_t start = 0;
    if (sequence)
        if (const auto it = tile.seq_nodes.find(*sequence); it != tile.seq_nodes.end()) {
            // The record the model stores at that index: the list leaves out sequences without
            // duration, so the index is not a position in it.
            const auto record = std::find_if(sequences.begin(), sequences.end(),
                                             [&](const auto& s) { return s.sequence == it->second.second; });
            if (record != sequences.end()) start = record->start;
        }
    return start + head_ms;
}

PaneFraming frame_perspective(const quarnel_assets::m2::CameraPose& pose, const TileRequest& r, const Cell& cell) {
    PaneFraming f;
    // The aspect comes from the requested size, not the cell; a height of 0 counts as 1 to avoid
    // dividing by zero.
    f.aspect = float(r.size_px[0]) / float(std::max<uint32_t>(r.size_px[1], 1));
    f.root = perspective_root(r);
    const glm::mat4 m = f.root.matrix();
    // Eye and target go through the same root as the scene, so facing, position and scale move the
    // camera along with the model. The up vector does not: roll 0 is plain world up.
    f.eye = glm::vec3(m * glm::vec4(pose.position, 1.0f));
    const glm::vec3 target = glm::vec3(m * glm::vec4(pose.target, 1.0f));
    const glm::vec3 up(std::sin(pose.roll), std::cos(pose.roll), 0.0f);
    f.camera = engine::Transform::looking_at(f.eye, target, up);
    f.forward = f.camera.forward();
    f.projection = portrait::framing::GamePortraitProjection(pose.fov, pose.near_clip, pose.far_clip, f.aspect);
    f.viewport.pos = glm::uvec2(cell.origin[0], cell.origin[1]);
    f.viewport.size = glm::uvec2(cell.size[0], cell.size[1]);
    return f;
}

std::array<float, 2> projection_terms(float fov, float aspect) {
    // The fov is measured across the diagonal; dividing by √(aspect² + 1) gives the vertical
    // angle. A fov of 1 at aspect 1 gives about 2.71 for both terms.
    const float m11 = 1.0f / std::tan(fov / (2.0f * std::sqrt(aspect * aspect + 1.0f)));
    return {m11 / aspect, m11};
}

std::string perspective_leg(std::optional<uint32_t> camera, uint8_t slot, uint32_t t_ms,
                            const quarnel_assets::m2::CameraPose& pose, const PaneFraming& f, const TileRequest& r) {
    const auto [m00, m11] = projection_terms(pose.fov, f.aspect);
    return fmt::format(
        "persp[cam {} slot {} t={}ms] fov={:.5f} aspect={:.4f} near={:.4f} far={:.3f} eye={:.3f},{:.3f},{:.3f} "
        "fwd={:.3f},{:.3f},{:.3f} root(s={:.4f} pos={}) m00={:.4f} m11={:.4f}",
        debug_optional(camera), slot, t_ms, pose.fov, f.aspect, pose.near_clip, pose.far_clip, f.eye.x, f.eye.y, f.eye.z,
        f.forward.x, f.forward.y, f.forward.z, r.cam_scale, vec_debug(f.root.translation), m00, m11);
}

}  // namespace quarnel_app::ui_models

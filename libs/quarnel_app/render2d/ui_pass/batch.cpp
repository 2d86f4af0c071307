// Merging, corner pushing, depth, keys and tints of interface batches.
#include "quarnel_app/render2d/ui_pass/batch.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quarnel_app::ui_pass {

// Compares the same state that build_runs copies into a new run, so a field added to one belongs
// in the other too; otherwise a quad would be drawn with its neighbour's material. Floats compare
// by value, so a quad with a NaN alpha reference always starts a run of its own.
bool joins_run(const Run& run, const UiQuad& q, const engine::Handle<engine::Image>& texture, bool one_texture) {
    return (one_texture || run.texture == texture) && run.additive == q.additive && run.circular == q.circular &&
           run.desaturate == q.desaturate && run.premultiplied == q.premultiplied && run.gamma_texel == q.gamma_texel &&
           run.alpha_ref == q.alpha_ref && run.mask == q.mask && run.uv_clamp == q.uv_clamp;
}

// Subtracting half the window centres x, and the reversed subtraction flips y: in an 800 × 600
// window (0, 0) becomes (-400, 300) and (800, 600) becomes (400, -300).
void push_corners(RunLists& run, const QuadGeometry& g, glm::vec4 color, float half_w, float half_h) {
    const uint32_t i = run.vertex_count();
    run.positions.resize(i + 4);
    run.uvs.resize(i + 4);
    run.colors.resize(i + 4);
    for (uint32_t c = 0; c < 4; ++c) {
        run.positions[i + c] = {g.positions[c].x - half_w, half_h - g.positions[c].y, 0.0f};
        run.uvs[i + c] = g.uvs[c];
        run.colors[i + c] = color;
    }
    const size_t j = run.indices.size();
    run.indices.resize(j + 6);
    // Both triangles share the diagonal 0-2, so the corners must come in order round the quad.
    // Indices count from the run's own first vertex: its second quad has i = 4 and adds 4, 5, 6,
    // 4, 6, 7.
    const uint32_t quad[6] = {i, i + 1, i + 2, i, i + 2, i + 3};
    std::copy(std::begin(quad), std::end(quad), run.indices.begin() + std::ptrdiff_t(j));
}

std::vector<Run> build_runs(std::span<const UiQuad* const> sorted, float w, float h, const engine::Handle<engine::Image>& white,
                            bool one_texture, std::vector<RunLists>* spare) {
    std::vector<Run> runs;
    const float half_w = w / 2, half_h = h / 2;
    for (const UiQuad* q : sorted) {
        const std::optional<QuadGeometry> g = quad_geometry(*q);
        // Skipped before a run is opened, so no run is ever empty and a cropped-away quad does not
        // split the run around it.
        if (!g) continue;
        // An untextured quad counts as white and can therefore join quads that name the white
        // image themselves.
        const engine::Handle<engine::Image>& texture = q->texture ? *q->texture : white;
        // Only the last run is ever joined, so the draw order is kept exactly.
        if (runs.empty() || !joins_run(runs.back(), *q, texture, one_texture)) {
            Run& r = runs.emplace_back();
            if (spare && !spare->empty()) {
                r.lists = std::move(spare->back());
                spare->pop_back();
                // Recycled lists arrive with their old contents; clearing drops those but keeps
                // the capacity.
                r.lists.positions.clear();
                r.lists.uvs.clear();
                r.lists.colors.clear();
                r.lists.indices.clear();
            }
            r.texture = texture;
            r.alpha_ref = q->alpha_ref;
            r.mask = q->mask;
            r.uv_clamp = q->uv_clamp;
            r.additive = q->additive;
            r.circular = q->circular;
            r.desaturate = q->desaturate;
            r.premultiplied = q->premultiplied;
            r.gamma_texel = q->gamma_texel;
        }
        push_corners(runs.back().lists, *g, q->color, half_w, half_h);
    }
    return runs;
}

float batch_depth(size_t r, size_t n) {
    // For n = 3 the depths are -450, -150 and 150; 450 is not reached while r < n. The max keeps n
    // = 0 from dividing by zero.
    const float count = float(std::max<size_t>(n, 1));
    return float(r) / count * 900.0f - 450.0f;
}

glm::vec4 physical_mask_rect(const Run& run, float scale) {
    if (!run.mask) return {0, 0, -1, -1};
    const UiRect& m = run.mask->rect;
    return glm::vec4{m.min_x, m.min_y, m.max_x, m.max_y} * scale;
}

namespace {
// Bit patterns give the key a total order that floats lack: a NaN equals itself, while 0.0 and
// -0.0 differ.
std::array<uint32_t, 4> bits_of(glm::vec4 v) {
    return {std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z), std::bit_cast<uint32_t>(v.w)};
}
}  // namespace

BatchKey batch_key(const Run& run, glm::vec4 mask_rect) {
    BatchKey k;
    k.texture = run.texture.id();
    k.additive = run.additive;
    k.circular = run.circular;
    k.desaturate = run.desaturate;
    k.premultiplied = run.premultiplied;
    k.gamma_texel = run.gamma_texel;
    // No reference and a reference of 0.0 give the same bits, so runs that joins_run kept apart
    // can still share a material.
    k.alpha_ref_bits = std::bit_cast<uint32_t>(run.alpha_ref.value_or(0.0f));
    if (run.mask) k.mask = run.mask->texture.id();
    k.mask_rect_bits = bits_of(mask_rect);
    k.uv_clamp_bits = bits_of(run.uv_clamp.value_or(glm::vec4{1, 1, 0, 0}));
    return k;
}

uint8_t tint_byte(float c) {
    if (c > 1) return 255;
    // NaN fails the test above and fmax turns it into 0. Clamping has to precede the cast, since
    // converting a float outside the byte's range is undefined. A channel of 0.5 gives 127.5 + 0.5
    // = 128.
    return uint8_t(std::fmax(c, 0.0f) * 255.0f + 0.5f);
}

uint32_t take_tint(RunLists& run) {
    glm::vec4 tint{1, 1, 1, 1};
    const auto& colors = run.colors;
    // The empty check must come first, as begin() + 1 is invalid on an empty list.
    if (!colors.empty() && std::all_of(colors.begin() + 1, colors.end(), [&](const glm::vec4& c) { return c == colors.front(); })) {
        tint = colors.front();
        // With the colour moved out, runs that differ only in one uniform colour end up with equal
        // lists.
        std::fill(run.colors.begin(), run.colors.end(), glm::vec4{1, 1, 1, 1});
    }
    const uint32_t packed = uint32_t(tint_byte(tint.r)) | uint32_t(tint_byte(tint.g)) << 8 | uint32_t(tint_byte(tint.b)) << 16 |
                            uint32_t(tint_byte(tint.a)) << 24;
    // Opaque white is stored as 0; black at alpha 0.5 packs to 0x80000000 and is stored as
    // 0x7FFFFFFF.
    return ~packed;
}

}  // namespace quarnel_app::ui_pass

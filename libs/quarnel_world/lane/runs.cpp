/*
 * Turns a view's sorted phase items into as few indexed draws as their order allows. build_params
 * first packs the frame's fog and clip settings into one byte block and records where each entry
 * starts. merge_runs then walks the items, looks up each draw's entry through offset_of, appends
 * its indices and either extends the open run or starts a new one. The table must come from the
 * same draws that are merged, since a clipped draw missing from it gets the unclipped entry of its
 * fog mode.
 */
#include "quarnel_world/lane/runs.hpp"

#include <bit>
#include <cassert>
#include <cstring>

#include <fmt/format.h>

#include "engine/assets/debug_form.hpp"
#include "engine/render/sorted_phase.hpp"
#include "quarnel_bytes/vec_text.hpp"

namespace quarnel_world::lane {

namespace {

// Comparing bit patterns gives the map key a strict order even if a coordinate is NaN. 0.0 and
// -0.0 count as different rectangles and so take two entries.
std::array<uint32_t, 4> rect_bits(const std::array<float, 4>& r) {
    return {std::bit_cast<uint32_t>(r[0]), std::bit_cast<uint32_t>(r[1]), std::bit_cast<uint32_t>(r[2]),
            std::bit_cast<uint32_t>(r[3])};
}

// Matches the bias constants exactly; a null result keeps the draw out of the trace.
const char* producer_label(float bias) {
    if (bias == sort_bias::ring) return "ring";
    if (bias == sort_bias::shadow) return "shadow";
    if (bias == sort_bias::footprint) return "footprint";
    if (bias == sort_bias::reticle) return "reticle";
    if (bias == sort_bias::ground_fx) return "ground-fx";
    if (bias == sort_bias::drift_cloud) return "drift-cloud";
    return nullptr;
}

}  // namespace

// Rain is sent as mode 0 with the forced flag set and its own range of 70 to 75; the others send
// their mode number and leave the range zero. The clip stays all zero, which means the whole
// target.
EffectParams standard_params(EffectFog fog) {
    EffectParams p;
    if (fog == EffectFog::Rain) p.fog = {0, 1, 70, 75};
    else p.fog = {float(uint8_t(fog)), 0, 0, 0};
    return p;
}

// The fallback to mode 0 has to match the one in build_params, or the keys stored there would not
// be found here.
uint32_t ParamTable::offset_of(const EffectDraw& d) const {
    const uint8_t fog = uint8_t(d.fog) < kFogModes ? uint8_t(d.fog) : 0;
    if (d.clip) {
        auto it = clipped.find({fog, rect_bits(*d.clip)});
        if (it != clipped.end()) return it->second;
    }
    return fog_offsets[fog];
}

ParamTable build_params(std::span<const EffectDraw> draws, uint32_t alignment) {
    // Each entry's offset is a multiple of the device's uniform offset alignment and leaves room
    // for the whole block.
    const uint32_t align = alignment == 0 ? 1 : alignment;
    // Rounds up to a multiple of the alignment: 32 bytes at alignment 256 give (32 + 255) / 256 *
    // 256 = 256.
    const uint32_t stride = (uint32_t(sizeof(EffectParams)) + align - 1) / align * align;
    ParamTable t;
    auto put = [&](const EffectParams& p) {
        const uint32_t at = uint32_t(t.bytes.size());
        t.bytes.resize(at + stride, 0);
        std::memcpy(t.bytes.data() + at, &p, sizeof p);
        return at;
    };
    // The standard entries go in first, so mode f sits at f * stride whatever the draws contain.
    for (uint32_t f = 0; f < kFogModes; ++f) t.fog_offsets[f] = put(standard_params(EffectFog(f)));
    for (const EffectDraw& d : draws) {
        if (!d.clip) continue;
        const uint8_t fog = uint8_t(d.fog) < kFogModes ? uint8_t(d.fog) : 0;
        auto key = std::make_pair(fog, rect_bits(*d.clip));
        // A repeated rectangle shares its entry. Once 64 are stored, further new ones are skipped
        // and offset_of finds only the standard entry for them.
        if (t.clipped.count(key) || t.clipped.size() >= kMaxClipEntries) continue;
        EffectParams p = standard_params(EffectFog(fog));
        p.clip = *d.clip;
        t.clipped.emplace(key, put(p));
    }
    return t;
}

void append_draw_indices(const EffectDraw& d, std::vector<uint32_t>& indices) {
    if (d.tris) {
        for (uint32_t v = d.start; v < d.end; ++v) indices.push_back(v);
        return;
    }
    // A quad needs all four corners; a ragged tail (not a multiple of four) is left out.
    for (uint64_t o = d.start; o + 3 < d.end; o += 4) {
        // The 64-bit counter keeps o + 3 from wrapping near the top of the 32-bit range. With
        // start 8 and end 14 one quad is written, 8,9,10 and 8,10,11, while vertices 12 and 13 are
        // left out.
        const uint32_t b = uint32_t(o);
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
}

void merge_runs(std::vector<engine::render::PhaseItem>& items, uint32_t lane_fn, std::span<const EffectDraw> draws,
                const ParamTable& params, std::vector<uint32_t>& indices, std::vector<MergedDraw>& merged, RunTrace* trace) {
    struct Run {
        size_t first_item;
        uint32_t count;
        engine::gpu::PipelineId pipeline;
        engine::AssetId<engine::Image> texture;
        uint32_t light, offset;
    };
    std::optional<Run> run;
    auto close = [&] {
        if (!run) return;
        // The last merged draw belongs to the open run only as long as close() is called before
        // the next push_back.
        engine::render::set_batch_range(items[run->first_item], uint32_t(merged.size() - 1), run->count);
        run.reset();
    };
    for (size_t i = 0; i < items.size(); ++i) {
        engine::render::PhaseItem& item = items[i];
        if (item.draw_fn != lane_fn) {
            close();
            continue;
        }
        if (item.first >= draws.size()) {
            close();
            // The item names a draw outside the list, so it gets an empty range instead of reading
            // past the end.
            engine::render::set_batch_range(item, 0, 0);
            continue;
        }
        const EffectDraw& d = draws[item.first];
        const uint32_t a = uint32_t(indices.size());
        append_draw_indices(d, indices);
        const uint32_t b = uint32_t(indices.size());
        const uint32_t offset = params.offset_of(d);
        if (trace)
            if (const char* label = producer_label(d.sort_bias))
                trace->lines.push_back(fmt::format("  item {}: {} anchor {}, dist {:.1f}, verts {}, indices {}..{}, tex {}", i,
                                                   label, quarnel_bytes::vec_debug(d.anchor, 1), item.sort,
                                                   d.end > d.start ? d.end - d.start : 0, a, b, engine::debug_form(d.texture)));
        if (run && run->pipeline == item.pipeline && run->texture == d.texture && run->light == light_id(d.light) &&
            run->offset == offset) {
            // An open run always has its merged draw: it was pushed when the run opened. Should
            // that ever break, the item starts a run of its own instead of stopping the program.
            assert(!merged.empty() && "open run has a merged record");
            if (!merged.empty()) {
                // Indices are only appended here, so the ranges of neighbouring items touch and
                // moving the end is enough: quads at 0..6, 6..12 and 12..18 become one draw 0..18
                // with a count of 3.
                merged.back().end = b;
                ++run->count;
                continue;
            }
            run.reset();
        }
        close();
        merged.push_back(MergedDraw{a, b, d.light, offset, d.texture});
        run = Run{i, 1, item.pipeline, d.texture, light_id(d.light), offset};
    }
    close();
}

}  // namespace quarnel_world::lane

/*
 * Gathers the effect geometry of a frame into one shared vertex list, plus draw records that each
 * name a range of it. Batches append vertices, and `commit` turns the range from a start index to
 * the current end into a draw. Both lists are emptied once per PostUpdate, so effects have to be
 * added after that system or they are lost.
 */
#include "quarnel_world/lane/buffer.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_world/billboard.hpp"

namespace quarnel_world::lane {

void EffectQuads::commit(uint32_t start, bool tris, EffectDrawSpec s) {
    const uint32_t end = vertex_count();
    // An empty range leaves no draw: with start 12 and 12 vertices, nothing is recorded.
    if (start >= end) return;
    EffectDraw d;
    d.clip = s.clip;
    d.view = s.view;
    d.owner = s.owner;
    d.light = std::move(s.light);
    d.texture = s.texture;
    d.anchor = s.anchor;
    d.sort_bias = s.sort_bias;
    d.depth_bias = s.depth_bias;
    d.depth_bias_slope = s.depth_bias_slope;
    d.no_rebase = s.no_rebase;
    d.no_depth = s.no_depth;
    d.lit = s.lighting == 1;
    d.blend = s.blend;
    d.fog = s.fog;
    d.start = start;
    d.end = end;
    d.tris = tris;
    draws.push_back(std::move(d));
}

EffectBatch EffectQuads::batch(EffectDrawSpec spec) { return EffectBatch(*this, std::move(spec)); }

void EffectBatch::vertices(std::span<const EffectVertex> records) {
    quads_->vertices.reserve(quads_->vertices.size() + records.size());
    quads_->vertices.insert(quads_->vertices.end(), records.begin(), records.end());
}

// Both lists go together, because the draws index into the vertices.
void begin_effect_frame(engine::ResMut<EffectQuads> quads) {
    EffectQuads& q = quads.edit();
    q.vertices.clear();
    q.draws.clear();
}

void add_effect_frame(engine::App& app) {
    app.init_resource<EffectQuads>();
    app.add_systems(engine::PostUpdate, engine::system<&begin_effect_frame>()
                                                    .in_set(billboard::BillboardPlace)
                                                    .after<&billboard::face_billboards>());
}

}  // namespace quarnel_world::lane

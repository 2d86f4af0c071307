/*
 * Condenses a model into counts that tell what moves it. The first animation and the global
 * sequences each yield a set of bones, and each particle emitter is then tested against both sets
 * along its chain of parents. Track counts come from the parsed model, and two further counts are
 * read straight from the header. A failed model or skeleton parse is returned as the error.
 */
#include "quarnel_m2/models/anim_summary.hpp"

#include <algorithm>
#include <unordered_set>

#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/anim/parse_context.hpp"
#include "quarnel_m2/models/anim/skeleton.hpp"
#include "quarnel_m2/particles.hpp"

namespace quarnel_m2::models::anim_summary {

namespace {

template <class T>
bool varies(const M2Track<T>& t) {
    if (t.keys.size() < 2) return false;
    // Comparing with the first key is enough to spot a change: values 1, 1, 1 do not vary, while
    // 1, 1, 0.5 do.
    return std::any_of(t.keys.begin(), t.keys.end(),
                       [&](const auto& k) { return !key_anim::same_value(k.second, t.keys.front().second); });
}

uint32_t header_field(Bytes b, uint64_t at) { return b.size() >= at + 4 && has_md20(b) ? rd_u32(b, at) : 0; }

}  // namespace

uint32_t m2_texture_transform_count(Bytes b) { return header_field(b, 116); }
uint32_t m2_ribbon_emitter_count(Bytes b) { return header_field(b, 308); }

engine::Result<M2AnimSummary> parse_m2_animation_summary(Bytes b) {
    auto m = anim::parse_model(b);
    if (!m) return std::unexpected(m.error());
    M2AnimSummary s;
    const auto anims = anim::parse_m2_animations(b);
    s.animation_count = anims.size();
    std::unordered_set<uint16_t> moving, global;
    if (!anims.empty()) {
        const uint16_t first_id = anims.front().id;
        // Counts the sequences that share the first one's id, itself included, so it is at least 1
        // here.
        s.first_id_sequences = size_t(std::count_if(anims.begin(), anims.end(), [&](const auto& a) { return a.id == first_id; }));
        // A bone moves if any channel has more than one key, even if the keys are equal. The other
        // animations are not looked at.
        for (const auto& k : anims.front().bones)
            if (k.translation.size() > 1 || k.rotation.size() > 1 || k.scale.size() > 1) moving.insert(k.bone);
        s.animated_bones = moving.size();
    }
    s.first_moves = s.animated_bones > 0;
    for (const auto& g : anim::parse_m2_global_sequence_bones(b)) {
        // A bone with several global channels adds one entry for each, in the order T, R, S, but
        // enters the set once.
        if (g.translation) s.global_channels.emplace_back(g.bone, "T", g.translation->period);
        if (g.rotation) s.global_channels.emplace_back(g.bone, "R", g.rotation->period);
        if (g.scale) s.global_channels.emplace_back(g.bone, "S", g.scale->period);
        global.insert(g.bone);
    }
    const auto skeleton = anim::parse_m2_skeleton(b);
    if (!skeleton) return std::unexpected(skeleton.error());
    const auto emitters = particles::parse_m2_particle_emitters(b);
    const size_t nbones = skeleton->bones.size();
    for (const auto& e : emitters) {
        // An emitter whose bone index is out of range is still listed, with both marks false.
        EmitterBoneLink link{e.flags, e.bone, false, false};
        // Always walks to the root (at most bone count + 1 bones, against parent cycles).
        size_t bone = e.bone;
        for (size_t visited = 0; visited <= nbones && bone < nbones; ++visited) {
            // The marks gather over the whole chain: an emitter on a still bone 5 whose parent 2
            // moves counts as on an animated bone.
            link.on_animated_bone |= moving.contains(uint16_t(bone));
            link.on_global_bone |= global.contains(uint16_t(bone));
            const int16_t parent = skeleton->bones[bone].parent;
            if (parent < 0) break;
            bone = size_t(parent);
        }
        s.emitter_links.push_back(link);
    }
    s.emitter_count = emitters.size();
    s.color_alpha_tracks = m->color_alphas.size();
    s.animated_color_alphas = size_t(std::count_if(m->color_alphas.begin(), m->color_alphas.end(), varies<float>));
    s.color_tracks = m->colors.size();
    // Colours are counted by number of keys alone, whereas alphas and transparencies must change
    // in value.
    s.animated_colors = size_t(std::count_if(m->colors.begin(), m->colors.end(), [](const auto& t) { return t.keys.size() > 1; }));
    s.transparency_tracks = m->transparencies.size();
    s.animated_transparencies = size_t(std::count_if(m->transparencies.begin(), m->transparencies.end(), varies<float>));
    s.texture_transform_count = m2_texture_transform_count(b);
    s.ribbon_emitter_count = m2_ribbon_emitter_count(b);
    return s;
}

}  // namespace quarnel_m2::models::anim_summary

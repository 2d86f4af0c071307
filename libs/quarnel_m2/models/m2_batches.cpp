/*
 * Turns the first embedded skin of a model into submeshes to draw: each skin batch has its indices
 * gathered, its texture and material resolved and its curves baked per sequence, and is then split
 * so that billboard cards stand alone. Results shared between batches are kept in maps that live
 * for one call, and budgets sized from the file limit the work and the copying. The separable-bone
 * test has to run before triangles are grouped, and the sequence slots have to be read before
 * curves are baked. Smaller functions answer narrower questions, such as which textures show when
 * a sequence starts or how far blended geometry lies from the origin.
 */
#include "quarnel_m2/models/m2_batches.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/mat_anim.hpp"
#include "quarnel_m2/models/tex_anim.hpp"
#include "quarnel_m2/skin.hpp"

namespace quarnel_m2::models::m2_batches {

namespace {

using key_anim::SeqSlot;
using types::Billboard;
using types::BoneScaleAnim;

constexpr uint32_t billboard_flags = 0x08 | 0x10 | 0x20 | 0x40;

// Id and time window of a sequence on the file's shared timeline. Unlike SeqSlot it carries the
// id, which is what the translation curves are filed under.
struct SeqRecord {
    uint16_t id;
    uint32_t start, end;
};

std::vector<SeqRecord> read_seq_records(Bytes b) {
    std::vector<SeqRecord> out;
    const ArrayRef ref = array_ref(b, header::animations);
    // The count is a bare value from the file and may far exceed the records present, so the bytes
    // left take part in sizing the reservation.
    out.reserve(quarnel_bytes::capped(ref.count, header::sequence_size, bytes_left(b, ref.offset)));
    for (uint64_t i = 0; i < ref.count; ++i) {
        const uint64_t r = ref.offset + header::sequence_size * i;
        // Records lie back to back, so once one does not fit, no later one can. Those already read
        // are kept.
        if (!fits(b, r, header::sequence_size)) break;
        out.push_back({rd_u16(b, r), rd_u32(b, r + 4), rd_u32(b, r + 8)});
    }
    return out;
}

// A bone's track header fields, when the bone and its header lie in the file.
struct RawTrack {
    uint16_t interpolation;
    int16_t global_sequence;
    uint32_t times_count, times_offset, values_count, values_offset;
};
std::optional<RawTrack> bone_track(Bytes b, uint16_t bone, uint64_t field) {
    const ArrayRef bones = array_ref(b, header::bones);
    if (bone >= bones.count) return std::nullopt;
    const uint64_t at = bones.offset + header::bone_size * uint64_t(bone) + field;
    // The last field read is a 32-bit value at +24, so the header needs 28 bytes.
    if (!fits(b, at, 28)) return std::nullopt;
    return RawTrack{rd_u16(b, at), rd_i16(b, at + 2), rd_u32(b, at + 12), rd_u32(b, at + 16), rd_u32(b, at + 20),
                    rd_u32(b, at + 24)};
}

// Reads the track at +68 of the bone, but only when it runs on a global sequence of nonzero length
// and has at least two keys. Values may outnumber times; the surplus is ignored. The result is
// absent whenever a condition fails, including when the budget cannot pay one unit per key.
std::optional<BoneScaleAnim> parse_bone_scale_anim(Bytes b, const M2Model& m, uint16_t bone,
                                                   key_anim::KeyBudget& budget) {
    const auto t = bone_track(b, bone, 68);
    if (!t || t->global_sequence == -1 || t->times_count < 2 || t->values_count < t->times_count) return std::nullopt;
    // Negative values other than -1 wrap to large indices (-2 becomes 65534), so the size test on
    // the next line decides about them.
    const auto g = uint16_t(t->global_sequence);
    if (g >= m.global_sequences.size() || m.global_sequences[g] == 0) return std::nullopt;
    const uint64_t n = t->times_count;
    // Both arrays are checked over their full length, 4 bytes per time and 12 per vector, because
    // the vector read in the loop does no check of its own. The budget comes last, so a track that
    // does not fit costs nothing.
    if (!fits(b, t->times_offset, 4 * n) || !fits(b, t->values_offset, 12 * n) || !budget.take(n)) return std::nullopt;
    BoneScaleAnim a;
    a.keys.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        a.keys.emplace_back(rd_u32(b, t->times_offset + 4 * i), rd_vec3_unchecked(b, t->values_offset + 12 * i));
    a.period = m.global_sequences[g];
    a.interpolated = t->interpolation != 0;
    return a;
}

// Cuts the track at +12 into one curve per sequence, with times shifted to start at 0. It takes
// only tracks that are not on a global sequence, the reverse of parse_bone_scale_anim. Both ends
// of the window count: for a sequence from 1000 to 1500, keys at 1000 and 1500 land at 0 and 500,
// and the period is 500. A sequence with fewer than two keys inside its window gets no entry.
std::vector<std::pair<uint16_t, BoneScaleAnim>> sequence_translations(Bytes b, std::span<const SeqRecord> seqs,
                                                                      uint16_t bone, key_anim::KeyBudget& budget) {
    std::vector<std::pair<uint16_t, BoneScaleAnim>> out;
    const auto t = bone_track(b, bone, 12);
    if (!t || t->global_sequence != -1 || t->times_count < 1 || t->values_count < t->times_count) return out;
    const uint64_t n = t->times_count;
    if (!fits(b, t->times_offset, 4 * n)) return out;  // every timestamp is read for every sequence
    for (const SeqRecord& s : seqs) {
        if (s.end <= s.start) continue;
        // Paid before the walk, since the full scan happens even when few keys fall inside the
        // window. Running out ends the list but keeps the curves already built.
        if (!budget.take(1 + n)) break;  // each sequence walks every timestamp
        BoneScaleAnim a;
        bool cut_off = false;
        for (uint64_t i = 0; i < n && !cut_off; ++i) {
            const uint32_t time = rd_u32(b, t->times_offset + 4 * i);
            if (time < s.start || time > s.end) continue;
            const uint64_t vo = t->values_offset + 12 * i;
            // Values are checked key by key, not up front, so an array that is cut short costs
            // only the sequences that reach past its end. Such a sequence is dropped whole instead
            // of being kept with part of its keys.
            if (!fits(b, vo, 12)) cut_off = true;
            else a.keys.emplace_back(time - s.start, rd_vec3_unchecked(b, vo));
        }
        if (cut_off || a.keys.size() < 2 || !budget.take(a.keys.size())) continue;
        a.period = s.end - s.start;
        a.interpolated = t->interpolation != 0;
        out.emplace_back(s.id, std::move(a));
    }
    return out;
}

// A NaN key counts as a change, because NaN compares unequal even to itself.
bool animated(const M2Track<float>* t) {
    if (!t || t->keys.empty()) return false;
    const float first = t->keys.front().second;
    return std::any_of(t->keys.begin(), t->keys.end(), [&](const auto& k) { return !(k.second == first); });
}
// Meaningful for a track that animated() has called constant. A missing or empty track yields 1,
// which leaves the product of two levels unchanged.
float level(const M2Track<float>* t) { return t && !t->keys.empty() ? t->keys.front().second : 1.0f; }

// The defaults double as the answer for a combo or texture index out of range: no path, wrapping
// on both axes and no slot. A character_slot of 0xFF means none.
struct Texture {
    std::optional<std::string> path;
    bool wrap_x = true, wrap_y = true;
    std::optional<uint8_t> creature_skin;
    uint8_t character_slot = 0xFF;
    bool type_14 = false;
};

Texture resolve_texture(const M2Model& m, uint16_t combo, std::string_view dir,
                        std::span<const std::optional<std::string>> replaceable) {
    Texture t;
    if (combo >= m.raw.texture_lookup.size()) return t;
    const uint16_t index = m.raw.texture_lookup[combo];
    if (index >= m.textures.size()) return t;
    const M2Texture& tex = m.textures[index];
    std::string name = lossy_utf8(tex.file_name);
    if (!name.empty()) t.path = name;
    t.wrap_x = tex.wrap_x;
    t.wrap_y = tex.wrap_y;
    switch (tex.kind) {
        case TextureKind::File: break;
        case TextureKind::Monster1:
        case TextureKind::Monster2:
        case TextureKind::Monster3: {
            // Relies on the three Monster kinds having consecutive values, which makes the slots
            // 0, 1 and 2.
            const auto slot = uint8_t(int(tex.kind) - int(TextureKind::Monster1));
            t.creature_skin = slot;
            // A supplied name overrides the one stored in the model. When the list is too short or
            // the entry is absent, the stored name stays, while creature_skin is set either way.
            if (slot < replaceable.size() && replaceable[slot])
                t.path = std::string(dir) + "\\" + *replaceable[slot] + ".blp";
            break;
        }
        case TextureKind::Other:
            switch (tex.raw_type) {
                case 1: t.character_slot = 0; break;
                case 6: t.character_slot = 1; break;
                case 2: t.character_slot = 2; break;
                case 8: t.character_slot = 3; break;
                case 14: t.type_14 = true; break;
                default: break;
            }
            break;
    }
    return t;
}

struct Material {
    uint8_t blend_mode = 0;
    bool additive = false, unlit = false, two_sided = false, no_depth_test = false, no_depth_write = false;
    uint8_t fog_policy = 0;
};

Material resolve_material(const M2Model& m, uint16_t index) {
    Material r;
    if (index >= m.materials.size()) return r;
    const uint16_t b = m.materials[index].blend_mode;
    const uint16_t f = m.materials[index].flags;
    // Indexed by the file's blend mode. Modes 2, 3 and 4 all become 2, and `additive` is what
    // still tells 3 and 4 from 2: mode 4 gives 2 with additive set, mode 6 gives 4 without it.
    // Modes from 7 upwards also become 2.
    static constexpr uint8_t mapped[] = {0, 1, 2, 2, 2, 3, 4};
    r.blend_mode = b < 7 ? mapped[b] : 2;
    r.additive = b == 3 || b == 4;
    r.unlit = f & 0x01;
    r.two_sided = f & 0x04;
    r.no_depth_test = f & 0x08;
    r.no_depth_write = f & 0x10;
    // Flag 0x02 outranks the blend mode: mode 4 gives policy 4 with the flag and 1 without it.
    // Modes 0 to 2, and those from 7 upwards, keep policy 0 unless the flag is set.
    if (f & 0x02) r.fog_policy = 4;
    else if (b == 3 || b == 4) r.fog_policy = 1;
    else if (b == 5) r.fog_policy = 2;
    else if (b == 6) r.fog_policy = 3;
    return r;
}

// Compares the last ten characters with ASCII letters folded to lower case, so neither a directory
// prefix nor the spelling's case matters.
bool is_white_placeholder(const std::optional<std::string>& path) {
    if (!path || path->size() < 10) return false;
    std::string tail = path->substr(path->size() - 10);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return tail == "white1.blp";
}

// Kept once per transform combo. `translation` is baked for the first slot alone, and its
// per-sequence list is dropped when all slots hold equal curves. Rotation and scale have no such
// single curve, and their lists are kept even when uniform.
struct UvCurves {
    std::optional<key_anim::KeyAnim<Vec2>> translation;
    std::optional<key_anim::SeqLoops<Vec2>> translation_seqs;
    std::optional<key_anim::SeqLoops<Vec4>> rotation_seqs;
    std::optional<key_anim::SeqLoops<Vec2>> scale_seqs;
};
struct ColorCurves {
    std::optional<key_anim::KeyAnim<Vec3>> anim;
    std::optional<key_anim::SeqLoops<Vec3>> seqs;
};

// The price of copying a list: one unit per slot, absent curves included, plus one per key. Three
// slots holding 2 keys, no curve and 5 keys cost 3 + 7 = 10.
template <class T>
uint64_t list_units(const std::optional<key_anim::SeqLoops<T>>& l) {
    if (!l) return 0;
    uint64_t n = l->loops.size();
    for (const auto& c : l->loops)
        if (c) n += c->keys.size();
    return n;
}
uint64_t list_units(const std::optional<mat_anim::AlphaAnim>& a) {
    if (!a) return 0;
    uint64_t n = a->seqs.size();
    for (const auto& s : a->seqs) n += (s.color_alpha ? s.color_alpha->keys.size() : 0) + (s.transparency ? s.transparency->keys.size() : 0);
    return n;
}

}  // namespace

// Scales the weights to add up to 1: 128, 127, 0, 0 becomes about 0.502, 0.498, 0, 0. Four zeros
// put the full weight on the first joint, which avoids a division by zero.
Vec4 normalize_weights(const std::array<uint8_t, 4>& w) {
    const float sum = float(w[0]) + float(w[1]) + float(w[2]) + float(w[3]);
    if (!(sum > 0)) return {1, 0, 0, 0};
    return {w[0] / sum, w[1] / sum, w[2] / sum, w[3] / sum};
}

std::vector<SeqSlot> read_seq_slots(Bytes b) {
    std::vector<SeqSlot> out;
    const ArrayRef ref = array_ref(b, header::animations);
    out.reserve(quarnel_bytes::capped(ref.count, header::sequence_size, bytes_left(b, ref.offset)));
    for (uint64_t i = 0; i < ref.count; ++i) {
        const uint64_t r = ref.offset + header::sequence_size * i;
        if (!fits(b, r, header::sequence_size)) break;
        // The index is the position in the file, which bake_prepared uses to pick the track's key
        // range. A set bit 0x01 at +16 means the sequence does not loop.
        out.push_back({size_t(i), rd_u32(b, r + 4), rd_u32(b, r + 8), (b[r + 16] & 0x01) == 0});
    }
    return out;
}

// Decides for each bone whether its geometry can be cut loose from the rest. Every bone starts as
// separable and loses that in one of two ways: a vertex gives it a partial weight (1 to 254), or a
// triangle that uses it is not wholly bound to one bone. Bones without geometry stay separable,
// and the result covers all bones, billboards or not.
std::vector<bool> separable_billboard_bones(const M2Model& m, std::span<const uint16_t> triangles,
                                            std::span<const uint16_t> vertex_lookup) {
    std::vector<bool> sep(m.bones.size(), true);
    const auto mark = [&](uint8_t bone) {
        if (bone < sep.size()) sep[bone] = false;
    };
    for (const M2Vertex& v : m.vertices)
        for (int i = 0; i < 4; ++i)
            if (v.bone_weights[i] >= 1 && v.bone_weights[i] <= 254) mark(v.bone_indices[i]);
    for (size_t t = 0; t + 3 <= triangles.size(); t += 3) {
        uint32_t vs[3];
        int count = 0;
        for (int k = 0; k < 3; ++k)
            if (triangles[t + k] < vertex_lookup.size()) vs[count++] = vertex_lookup[triangles[t + k]];
        // A corner that misses the vertex lookup disqualifies the whole triangle, which then marks
        // nothing.
        if (count < 3) continue;
        // An entry stays empty when the vertex is out of range or has no weight of 255. One empty
        // entry is enough to make the triangle count as mixed.
        std::optional<uint8_t> sole[3];
        for (int k = 0; k < 3; ++k) {
            if (vs[k] >= m.vertices.size()) continue;
            const M2Vertex& v = m.vertices[vs[k]];
            for (int i = 0; i < 4; ++i)
                if (v.bone_weights[i] == 255) {
                    sole[k] = v.bone_indices[i];
                    break;
                }
        }
        // Corners bound to bones 5, 5 and 5 leave bone 5 separable; corners bound to 5, 5 and 7 go
        // on to mark both 5 and 7.
        if (sole[0] && sole[1] && sole[2] && *sole[0] == *sole[1] && *sole[1] == *sole[2]) continue;
        for (int k = 0; k < 3; ++k) {
            if (vs[k] >= m.vertices.size()) continue;
            const M2Vertex& v = m.vertices[vs[k]];
            for (int i = 0; i < 4; ++i)
                if (v.bone_weights[i] != 0) mark(v.bone_indices[i]);
        }
    }
    return sep;
}

// Returns an empty list when the model or its skin fails to parse, so an empty result does not
// prove that the file was readable.
std::vector<uint16_t> non_separable_billboard_bones(Bytes b) {
    std::vector<uint16_t> out;
    auto m = parse_m2(b);
    if (!m) return out;
    auto skin = m->parse_embedded_skin(b, 0);
    if (!skin) return out;
    const auto sep = separable_billboard_bones(*m, skin->triangles, skin->vertex_lookup);
    for (size_t i = 0; i < m->bones.size(); ++i)
        if ((m->bones[i].flags & billboard_flags) && (i >= sep.size() || !sep[i])) out.push_back(uint16_t(i));
    return out;
}

// Yields one submesh per batch and card group, in batch order. Only a model or embedded skin that
// fails to parse is an error; batches with unusable references are skipped, and the list may come
// back empty. `replaceable` supplies texture names for monster slots 0 to 2, which are joined to
// `dir`.
engine::Result<std::vector<RenderSubmesh>> parse_m2_render_submeshes(
    Bytes b, std::string_view dir, std::span<const std::optional<std::string>> replaceable) {
    auto parsed = parse_m2(b);
    if (!parsed) return std::unexpected(engine::Error(parsed.error().to_string()).with_context("parsing M2"));
    const M2Model& m = *parsed;
    auto skin_r = m.parse_embedded_skin(b, 0);
    if (!skin_r) return std::unexpected(engine::Error(skin_r.error().to_string()).with_context("embedded skin"));
    const Skin& skin = *skin_r;

    const auto sep = separable_billboard_bones(m, skin.triangles, skin.vertex_lookup);
    const auto slots = read_seq_slots(b);
    const auto seq_records = read_seq_records(b);
    // With no sequences this stays empty, and bake_prepared then gives nothing for a changing
    // track that is not on a global sequence.
    const std::optional<SeqSlot> first_slot = slots.empty() ? std::nullopt : std::optional(slots.front());
    // This test and the next divide the billboard bones between them: triangles of a card bone
    // move to a submesh of their own, while a non-separable one only sets a flag on the submeshes
    // it influences.
    const auto is_card_bone = [&](size_t bone) {
        return bone < m.bones.size() && (m.bones[bone].flags & billboard_flags) && bone < sep.size() && sep[bone];
    };
    const auto non_separable = [&](size_t bone) {
        return bone < m.bones.size() && (m.bones[bone].flags & billboard_flags) && (bone >= sep.size() || !sep[bone]);
    };
    // Billboard curves are per bone; read each bone's once.
    std::unordered_map<uint16_t, Billboard> billboards;
    // Pays for baking curves, reading billboard curves and copying both into submeshes. When it
    // runs out, submeshes are still produced, but with curves missing.
    key_anim::KeyBudget budget = key_anim::KeyBudget::for_input(b.size());
    // Keyed by address, which holds because the tracks live in `m` and that is not modified during
    // the call.
    std::unordered_map<const M2Track<float>*, bool> animated_memo;
    std::map<std::pair<int32_t, int32_t>, std::optional<mat_anim::AlphaAnim>> alpha_memo;
    std::unordered_map<uint16_t, UvCurves> uv_memo;
    std::unordered_map<uint16_t, ColorCurves> color_memo;
    // Resolved once per texture (the combo only selects one), however many batches name it.
    std::unordered_map<uint32_t, Texture> texture_memo;
    // The returned reference outlives later insertions, since an unordered_map does not move its
    // elements when it grows. Combos past the lookup share the key 0xFFFFFFFF, which no 16-bit
    // texture index can equal.
    const auto texture_of = [&](uint16_t combo) -> const Texture& {
        const uint32_t key = combo < m.raw.texture_lookup.size() ? m.raw.texture_lookup[combo] : 0xFFFFFFFFu;
        auto [it, fresh] = texture_memo.try_emplace(key);
        if (fresh) it->second = resolve_texture(m, combo, dir, replaceable);
        return it->second;
    };

    // Every batch may name the same submesh and texture: the geometry and names each submesh
    // copies are charged to a budget of their own (so that curves spent by overlapping windows
    // do not take the geometry with them), and the list ends once it is spent.
    auto geometry = quarnel_bytes::Budget::for_input(b.size());
    bool spent = false;
    std::vector<RenderSubmesh> out;
    for (const SkinBatch& batch : skin.batches) {
        if (spent) break;
        if (batch.section >= skin.sections.size()) continue;
        const SkinSection& section = skin.sections[batch.section];
        std::vector<uint32_t> indices;
        const size_t start = section.index_start, count = section.index_count;
        // Paid before the range is tested, so a batch with an empty or unusable range still costs
        // something. Running out ends the list here, and the submeshes made so far are returned.
        if (!geometry.take(1 + count)) break;
        // A range that runs past the triangle list leaves `indices` empty, which skips the batch
        // below.
        if (start + count <= skin.triangles.size()) {
            indices.reserve(count);
            for (size_t i = start; i < start + count; ++i) {
                const uint16_t t = skin.triangles[i];
                if (t >= skin.vertex_lookup.size()) continue;
                const uint32_t v = skin.vertex_lookup[t];
                if (v < m.vertices.size()) indices.push_back(v);
            }
        }
        if (indices.empty()) continue;

        const Texture& tex = texture_of(batch.texture_combo);
        const Material mat = resolve_material(m, batch.material);
        // A combo past the lookup counts as mapped too, just like an entry of 3 or more.
        const bool env_mapped = batch.texcoord_combo >= m.texture_unit_lookup.size() ||
                                m.texture_unit_lookup[batch.texcoord_combo] >= 3;

        const M2Track<float>* alpha = batch.color < m.color_alphas.size() ? &m.color_alphas[batch.color] : nullptr;
        const M2Track<float>* weight = nullptr;
        int32_t weight_index = -1;
        if (batch.weight_combo < m.transparency_lookup.size()) {
            const uint16_t w = m.transparency_lookup[batch.weight_combo];
            if (w < m.transparencies.size()) {
                weight = &m.transparencies[w];
                weight_index = w;
            }
        }
        const auto is_animated = [&](const M2Track<float>* t) {
            if (!t) return false;
            auto [it, fresh] = animated_memo.try_emplace(t, false);
            if (fresh) it->second = animated(t);
            return it->second;
        };
        // Drops batches that can never show. With constant levels of 1 and 0 the product is 0 and
        // the batch goes; if either track is animated it stays, since the level may rise later. A
        // batch without textures is judged by its color alpha alone.
        if (batch.texture_count == 0) {
            if (alpha && !alpha->keys.empty() && !is_animated(alpha) && level(alpha) <= 0) continue;
        } else if (!is_animated(alpha) && !is_animated(weight) && level(alpha) * level(weight) <= 0) {
            continue;
        }

        // Curves are baked once per track and shared by the batches that use it.
        const int32_t alpha_key_color = alpha ? int32_t(batch.color) : -1;
        // -1 means no track takes part. For a batch without textures the weight is left out of
        // both the key and the bake, so the shared entry always matches what was baked.
        const int32_t alpha_key_weight = batch.texture_count != 0 ? weight_index : -1;
        auto alpha_it = alpha_memo.find({alpha_key_color, alpha_key_weight});
        if (alpha_it == alpha_memo.end()) {
            std::vector<mat_anim::AlphaSeq> alpha_list;
            const M2Track<float>* w = alpha_key_weight >= 0 ? weight : nullptr;
            const bool any_keys = (alpha && !alpha->keys.empty()) || (w && !w->keys.empty());
            if (any_keys && !budget.exhausted()) {
                // Each slot costs one unit, plus the full key count of any track whose keys are
                // out of time order, since its windows are found by walking.
                const uint64_t cost = 1 + (alpha ? key_anim::scan_cost(*alpha) : 0) + (w ? key_anim::scan_cost(*w) : 0);
                alpha_list.reserve(slots.size());
                // Each track is prepared once for all slots.
                const auto identity = [](float v) { return v; };
                std::optional<key_anim::PreparedTrack<float>> alpha_track, weight_track;
                if (alpha && !alpha->keys.empty()) alpha_track = key_anim::prepare_track<float>(*alpha, identity);
                if (w && !w->keys.empty()) weight_track = key_anim::prepare_track<float>(*w, identity);
                for (const SeqSlot& s : slots) {
                    if (!budget.take(cost)) break;
                    mat_anim::AlphaSeq a;
                    if (alpha_track) a.color_alpha = mat_anim::bake_scalar_anim(*alpha_track, m.global_sequences, s);
                    if (weight_track) a.transparency = mat_anim::bake_scalar_anim(*weight_track, m.global_sequences, s);
                    const size_t keys = (a.color_alpha ? a.color_alpha->keys.size() : 0) +
                                        (a.transparency ? a.transparency->keys.size() : 0);
                    if (!budget.take(keys)) break;
                    alpha_list.push_back(std::move(a));
                }
                // Slots not reached before the budget ran out become empty entries, so a position
                // in the list still equals the slot's index.
                alpha_list.resize(slots.size());
            }
            // Stored even when nothing was baked, so later batches with the same pair do not try
            // again.
            alpha_it = alpha_memo.emplace(std::pair{alpha_key_color, alpha_key_weight},
                                          mat_anim::AlphaAnim::create(std::move(alpha_list))).first;
        }
        const auto& alpha_seqs = alpha_it->second;

        auto uv_it = uv_memo.find(batch.transform_combo);
        if (uv_it == uv_memo.end()) {
            UvCurves uv;
            uv.translation = tex_anim::bake_uv_anim(m, batch.transform_combo, first_slot);
            uv.translation_seqs = tex_anim::bake_uv_seqs(m, batch.transform_combo, slots, &budget);
            // Equal curves in every slot make the list redundant, and only `translation` from the
            // first slot remains.
            if (uv.translation_seqs && uv.translation_seqs->uniform()) uv.translation_seqs.reset();
            uv.rotation_seqs = tex_anim::bake_uv_rot_seqs(m, batch.transform_combo, slots, &budget);
            uv.scale_seqs = tex_anim::bake_uv_scale_seqs(m, batch.transform_combo, slots, &budget);
            uv_it = uv_memo.emplace(batch.transform_combo, std::move(uv)).first;
        }
        const UvCurves& uv = uv_it->second;

        const ColorCurves* color = nullptr;
        std::optional<Vec3> static_color;
        if (batch.color < m.colors.size()) {
            auto color_it = color_memo.find(batch.color);
            if (color_it == color_memo.end()) {
                const auto& track = m.colors[batch.color];
                // Passed as both drop tests, so a track or window that holds a single value gives
                // no curve. That absence is what lets static_color take over below.
                const auto always = [](const Vec3&) { return true; };
                ColorCurves c;
                c.anim = key_anim::bake_track<Vec3>(track, m.global_sequences, first_slot,
                                                    [](const Vec3& v) { return v; }, always, always);
                c.seqs = key_anim::SeqLoops<Vec3>::create(mat_anim::bake_rgb_seqs(track, m.global_sequences, slots, &budget));
                if (c.seqs && c.seqs->uniform()) c.seqs.reset();
                color_it = color_memo.emplace(batch.color, std::move(c)).first;
            }
            color = &color_it->second;
            const auto& track = m.colors[batch.color];
            // Takes the first key of the whole track, not of the first sequence's window. File
            // blend modes 5 and 6 are mapped to 3 and 4 and so never get a static color.
            if (mat.blend_mode <= 2 && !color->anim && !track.keys.empty()) static_color = track.keys.front().second;
        }
        // Every submesh owns copies of its curves; their size is charged too, so a hostile file
        // whose batches all share huge curve lists cannot multiply them without bound.
        const uint64_t curve_units = list_units(alpha_seqs) + list_units(uv.translation_seqs) +
                                     list_units(uv.rotation_seqs) + list_units(uv.scale_seqs) +
                                     (color ? list_units(color->seqs) : 0);

        // Triangles whose first vertex hangs on a separable billboarded bone go to that bone's card.
        if (indices.size() < 3) continue;
        struct Group {
            std::optional<uint16_t> card_bone;
            std::vector<uint32_t> indices;
        };
        // Groups keep the order in which their first triangle appears; group_of only maps a bone
        // to its position here.
        std::vector<Group> groups;
        std::unordered_map<int32_t, size_t> group_of;  // -1 plain, else bone
        for (size_t t = 0; t + 3 <= indices.size(); t += 3) {
            // The first corner speaks for the whole triangle, because separable_billboard_bones
            // has already ruled out bones that share a triangle with another bone.
            const uint8_t bone = m.vertices[indices[t]].bone_indices[0];
            const int32_t key = is_card_bone(bone) ? int32_t(bone) : -1;
            auto [it, inserted] = group_of.try_emplace(key, groups.size());
            if (inserted) groups.push_back({key < 0 ? std::nullopt : std::optional(uint16_t(key)), {}});
            auto& g = groups[it->second].indices;
            g.insert(g.end(), indices.begin() + t, indices.begin() + t + 3);
        }

        const auto source = types::m2_vertex_source(m);
        for (auto& group : groups) {
            // At most one vertex per index, and a copy of the texture name.
            if (!geometry.take(2 * group.indices.size() + (tex.path ? tex.path->size() : 0))) {
                // The break leaves only the loop over groups, so the flag is needed to stop the
                // loop over batches as well.
                spent = true;
                break;
            }
            auto remapped = types::remap_submesh(group.indices, source, tex.path, mat.blend_mode, mat.two_sided, false,
                                                 mat.unlit);
            if (!remapped) continue;  // indices were filtered above; cannot happen
            RenderSubmesh s = std::move(remapped->submesh);
            if (group.card_bone) {
                const uint16_t bone = *group.card_bone;
                // Reading a bone's curves is charged once, on first use. Each submesh that
                // receives a copy is charged again further down.
                auto it = billboards.find(bone);
                if (it == billboards.end()) {
                    Billboard bb;
                    // Dereferenced untested, so billboard_kind_of has to return a kind for every
                    // bit in billboard_flags. Adding a bit to the mask alone would break this.
                    bb.kind = *types::billboard_kind_of(m.bones[bone].flags);
                    bb.pivot = m.bones[bone].pivot;
                    bb.bone = bone;
                    bb.global_scale = parse_bone_scale_anim(b, m, bone, budget);
                    bb.sequence_translations = sequence_translations(b, seq_records, bone, budget);
                    it = billboards.emplace(bone, std::move(bb)).first;
                }
                // Cards of one bone share its curves; each copy is charged like the others.
                uint64_t units = 1 + (it->second.global_scale ? it->second.global_scale->keys.size() : 0);
                for (const auto& [id, anim] : it->second.sequence_translations) units += 1 + anim.keys.size();
                const Billboard& bb = it->second;
                if (budget.take(units)) s.billboard = bb;
                else s.billboard = Billboard{{}, std::nullopt, bb.pivot, bb.bone, bb.kind};  // without its curves
            }
            s.joints.reserve(remapped->source_vertices.size());
            s.weights.reserve(remapped->source_vertices.size());
            // Walks the source vertices in output order, so that joints and weights line up with
            // the positions of the remapped submesh.
            for (uint32_t src : remapped->source_vertices) {
                const M2Vertex& v = m.vertices[src];
                s.joints.push_back({v.bone_indices[0], v.bone_indices[1], v.bone_indices[2], v.bone_indices[3]});
                s.weights.push_back(normalize_weights(v.bone_weights));
                // One nonzero influence is enough to flag the whole submesh; the vertex need not
                // be fully bound to that bone.
                for (int i = 0; i < 4; ++i)
                    if (v.bone_weights[i] != 0 && non_separable(v.bone_indices[i])) s.non_separable_billboard = true;
            }
            // Whatever the remapping put here is discarded. The list stays empty unless a static
            // color exists, and then holds one entry per position with alpha 1.
            s.colors.clear();
            if (static_color) s.colors.assign(s.positions.size(), Vec4{(*static_color)[0], (*static_color)[1],
                                                                        (*static_color)[2], 1.0f});
            s.env_mapped = env_mapped;
            s.additive = mat.additive;
            s.no_depth_write = mat.no_depth_write;
            s.no_depth_test = mat.no_depth_test;
            s.fog_policy = mat.fog_policy;
            s.creature_skin = tex.creature_skin;
            s.character_texture_slot = tex.character_slot;
            s.texture_type_14 = tex.type_14;
            s.wrap_x = tex.wrap_x;
            s.wrap_y = tex.wrap_y;
            s.section_index = batch.section;
            s.section_id = section.id;
            const uint64_t first_units = (uv.translation ? uv.translation->keys.size() : 0) +
                                         (color && color->anim ? color->anim->keys.size() : 0);
            // The first-slot curves are charged ahead of the per-sequence lists and apart from
            // them, so they can still be copied when the lists are too big for what is left.
            if (budget.take(first_units)) {
                s.uv_translation = uv.translation;
                if (color) s.color_anim = color->anim;
            }
            // All or nothing: a submesh receives every per-sequence list or none, so it never
            // mixes, say, sequence rotation with a missing sequence scale caused by the budget.
            if (budget.take(curve_units)) {
                s.alpha_seqs = alpha_seqs;
                s.uv_translation_seqs = uv.translation_seqs;
                s.uv_rotation_seqs = uv.rotation_seqs;
                s.uv_scale_seqs = uv.scale_seqs;
                if (color) s.color_seqs = color->seqs;
            }
            out.push_back(std::move(s));
        }
    }

    // A flat model drawn only with the white placeholder texture is a stand-in that shows nothing.
    bool thin = false;
    // Uses the header's box, not the vertices, and one axis thinner than 0.001 is enough.
    for (int a = 0; a < 3; ++a)
        if (m.bbox_max[a] - m.bbox_min[a] < 0.001f) thin = true;
    // A single submesh that blends, is additive or uses another texture keeps the entire list.
    if (thin && !out.empty() && std::all_of(out.begin(), out.end(), [](const RenderSubmesh& s) {
            return s.blend_mode == 0 && !s.additive && is_white_placeholder(s.texture);
        }))
        out.clear();
    return out;
}

namespace {

// The key in force at T within the sequence's window (no interpolation): hides at or below 0.
bool hides(const M2Track<float>& t, size_t sequence, uint32_t time) {
    const size_t n = t.keys.size();
    if (n == 0) return false;
    const size_t last = n - 1;
    size_t first = 0, end = last;
    // A sequence without a range of its own searches the whole track.
    if (sequence < t.ranges.size()) std::tie(first, end) = t.ranges[sequence];
    end = std::min(end, last);
    // A range that starts past its end, or past the last key, hides nothing.
    if (first > end) return false;
    // Starting at the window's first key means that key applies even when its time is later than
    // the one asked for. With keys at 0, 100 and 200 and a time of 150, the loop settles on the
    // key at 100. It does not stop early, so among unordered keys the last match in list order
    // wins.
    size_t k = first;
    for (size_t i = first; i <= end; ++i)
        if (t.keys[i].first <= time) k = i;
    return t.keys[k].second <= 0;
}

}  // namespace

// Lists one name per batch not hidden at the sequence's start, so a name may appear several times.
// Names are those stored in the model, with no monster replacement applied. No value means the
// model, its skin or the id was not found; an empty list can mean that every batch is hidden. If
// several sequences share the id, the first one is used.
std::optional<std::vector<std::string>> m2_sequence_visible_textures(Bytes b, uint16_t id) {
    auto m = parse_m2(b);
    if (!m) return std::nullopt;
    auto skin = m->parse_embedded_skin(b, 0);
    if (!skin) return std::nullopt;
    const auto anims = anim::parse_m2_animations(b);
    const auto it = std::find_if(anims.begin(), anims.end(), [&](const auto& a) { return a.id == id; });
    if (it == anims.end()) return std::nullopt;
    const size_t s = it->sequence;
    const uint32_t start = it->start_ms;
    std::vector<std::string> out;
    // Batches may all name one long texture name: the copies are charged to a budget for the
    // file, and the list ends once it is spent.
    auto budget = key_anim::KeyBudget::for_input(b.size());
    // Each track is judged once, however many batches share it.
    std::unordered_map<const M2Track<float>*, bool> memo;
    // The key is the track's address alone, which is enough because sequence and start time are
    // fixed for the whole call.
    const auto hidden = [&](const M2Track<float>& t) {
        auto [it, fresh] = memo.try_emplace(&t, false);
        if (fresh) it->second = hides(t, s, start);
        return it->second;
    };
    for (const SkinBatch& batch : skin->batches) {
        // Color alpha and weight each hide a batch on their own, whatever the other one holds.
        if (batch.color < m->color_alphas.size() && hidden(m->color_alphas[batch.color])) continue;
        if (batch.weight_combo < m->transparency_lookup.size()) {
            const uint16_t w = m->transparency_lookup[batch.weight_combo];
            if (w < m->transparencies.size() && hidden(m->transparencies[w])) continue;
        }
        if (batch.texture_combo >= m->raw.texture_lookup.size()) continue;
        const uint16_t t = m->raw.texture_lookup[batch.texture_combo];
        if (t >= m->textures.size()) continue;
        if (!budget.take(1 + m->textures[t].file_name.size())) break;
        out.push_back(lossy_utf8(m->textures[t].file_name));
    }
    return out;
}

// Measures from the origin to the centre of each submesh's box, not to its far corner: a box from
// (2, 0, 0) to (4, 0, 0) gives 3. Only additive submeshes and those with a blend mode of 2 or more
// count, and without any the result is 0.
float m2_owner_reach(std::span<const RenderSubmesh> submeshes) {
    float reach = 0;
    for (const RenderSubmesh& s : submeshes) {
        if (!(s.additive || s.blend_mode >= 2) || s.positions.empty()) continue;
        Vec3 lo = s.positions.front(), hi = lo;
        for (const Vec3& p : s.positions)
            for (int a = 0; a < 3; ++a) {
                // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does
                // not spoil the box as long as another vertex has a number on that axis.
                lo[a] = std::fmin(lo[a], p[a]);
                hi[a] = std::fmax(hi[a], p[a]);
            }
        float len2 = 0;
        for (int a = 0; a < 3; ++a) {
            const float c = (lo[a] + hi[a]) / 2;
            len2 += c * c;
        }
        reach = std::fmax(reach, std::sqrt(len2));
    }
    return reach;
}

// Rounds up to the next step, so 4 stays 4 and 4.5 becomes 12. Everything above 12 gets 32, even
// 50, and so does NaN, which fails both comparisons.
float owner_last_rung_bucket(float x) {
    if (x <= 4) return 4.0f;
    if (x <= 12) return 12.0f;
    return 32.0f;
}

}  // namespace quarnel_m2::models::m2_batches

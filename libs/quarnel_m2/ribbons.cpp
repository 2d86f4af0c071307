/*
 * Turns the ribbon records of an M2 file into plain structs and answers whether a ribbon shows at
 * a given animation time. The parser first takes a time band and the animation list from the
 * sequence table, then walks the records: colour, alpha and height tracks are read against that
 * band, the visibility track is split into steps per animation. Names, keys and steps draw on one
 * budget per call, so early records can use up what later ones would need.
 */
#include "quarnel_m2/ribbons.hpp"

#include <cmath>

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/models/key_anim.hpp"

namespace quarnel_m2::ribbons {

namespace {

constexpr uint64_t record_size = 220;

struct Anim {
    uint16_t id;
    uint32_t start, end;
};

// Reads the track at 0xC0 of a record. The result is absent when the field at 0xC2 isn't -1, when
// the track is empty or cut off, or when no stored step turns the ribbon off.
std::optional<RibbonVisibility> visibility_by_anim(Bytes b, uint64_t r, const std::vector<Anim>& anims,
                                                  models::key_anim::KeyBudget& budget) {
    if (rd_i16(b, r + 0xC2) != -1) return std::nullopt;
    // Times and values have separate counts, so keys pair up to the shorter one: 3 times with 2
    // values give 2 keys. The 64-bit n keeps 4 * n from wrapping.
    const uint64_t n = std::min(rd_u32(b, r + 0xCC), rd_u32(b, r + 0xD4));
    const uint32_t times = rd_u32(b, r + 0xD0), values = rd_u32(b, r + 0xD8);
    if (n == 0 || !fits(b, times, 4 * n) || !fits(b, values, n) || anims.empty()) return std::nullopt;
    if (!budget.take(n)) return std::nullopt;
    std::vector<std::pair<uint32_t, bool>> keys(n);
    bool sorted = true;
    for (uint64_t i = 0; i < n; ++i) {
        keys[i] = {rd_u32(b, times + 4 * i), b[values + i] != 0};
        if (i && keys[i].first < keys[i - 1].first) sorted = false;
    }
    RibbonVisibility v;
    bool hides = false;
    for (const Anim& a : anims) {
        if (v.steps.contains(a.id)) continue;  // the first animation with an id wins
        // Bounded work on hostile files: out-of-order keys are walked once per animation.
        if (!budget.take(1 + (sorted ? 0 : keys.size()))) break;
        // The starting state: the last key at or before the start, else the first key.
        bool state = keys.front().second;
        size_t from = 0;
        if (sorted) {
            // Finds the first key strictly after the start; the one before it gives the starting
            // state. With keys at 0 (on) and 1500 (off), an animation from 1000 to 2000 starts on
            // and gets an off step at 0.5 s.
            const auto it = std::upper_bound(keys.begin(), keys.end(), a.start,
                                             [](uint32_t t, const auto& k) { return t < k.first; });
            if (it != keys.begin()) state = std::prev(it)->second;
            from = size_t(it - keys.begin());
        } else {
            for (const auto& k : keys)
                if (k.first <= a.start) state = k.second;
        }
        std::vector<std::pair<float, bool>> steps{{0.0f, state}};
        uint64_t visited = 0;
        for (size_t i = from; i < keys.size(); ++i, ++visited) {
            const auto& [t, on] = keys[i];
            if (sorted && t > a.end) break;
            if (t > a.start && t <= a.end && on != steps.back().second)
                steps.emplace_back(float(t - a.start) / 1000.0f, on);
        }
        // The number of steps is known only after the walk. A refusal drops this animation's list
        // and ends the loop; lists already stored stay.
        if (!budget.take(visited + steps.size())) break;
        for (const auto& s : steps) hides |= !s.second;
        v.steps.emplace(a.id, std::move(steps));
    }
    if (!hides) return std::nullopt;
    return v;
}

template <class T, class Reader>
ValueTrack<T> read_track(Bytes b, uint64_t at, uint32_t band_start, uint32_t band_end, uint64_t size, T fallback,
                         Reader&& read, quarnel_bytes::Budget& budget) {
    return value_track::track_keys_with<T>(b, at, band_start, band_end, size, fallback, read, &budget);
}

}  // namespace

// An id without steps falls back to id 0, and failing that to visible. The last step at or before
// t decides, so an off step at 0.5 already holds at t = 0.5.
bool RibbonVisibility::at(uint16_t animation, float t) const {
    if (steps.empty()) return true;
    auto it = steps.find(animation);
    if (it == steps.end()) it = steps.find(0);
    if (it == steps.end() || it->second.empty()) return true;
    bool state = it->second.front().second;
    for (const auto& [time, on] : it->second)
        if (time <= t) state = on;
    return state;
}

std::vector<RibbonEmitterDef> parse_m2_ribbon_emitters(Bytes b) {
    std::vector<RibbonEmitterDef> out;
    if (b.size() < 316 || !has_md20(b)) return out;
    const ArrayRef table = array_ref(b, header::ribbon_emitters);
    if (table.count < 1 || table.count > 256 || !fits(b, table.offset, record_size * table.count)) return out;
    const auto names = particles::texture_names(b);

    const ArrayRef seqs = array_ref(b, header::animations);
    uint32_t band_start = 0, band_end = 0xFFFFFFFFu;
    if (seqs.count != 0 && fits(b, seqs.offset, header::sequence_size)) {
        band_start = rd_u32(b, seqs.offset + 4);
        band_end = rd_u32(b, seqs.offset + 8);
    }
    std::vector<Anim> anims;
    for (uint64_t k = 0; k < seqs.count; ++k) {
        const uint64_t o = seqs.offset + header::sequence_size * k;
        // The size test comes first because the subtraction would wrap on a shorter span. Stopping
        // here bounds the loop by the file, whatever the count says.
        if (b.size() < 12 || o > b.size() - 12) break;
        anims.push_back({rd_u16(b, o), rd_u32(b, o + 4), rd_u32(b, o + 8)});
    }
    const ArrayRef materials = array_ref(b, header::materials);
    // Every record may point at the same track bytes: what the records copy is charged to one
    // budget for the file, and the list ends once it is spent.
    auto budget = models::key_anim::KeyBudget::for_input(b.size());

    out.reserve(table.count);
    for (uint64_t i = 0; i < table.count; ++i) {
        // Checked only between records: one that spends the last unit midway is still finished and
        // appended.
        if (budget.exhausted()) break;
        const uint64_t r = table.offset + record_size * i;
        RibbonEmitterDef e;
        e.bone = uint16_t(rd_u32(b, r + 0x04));
        e.position = rd_vec3_unchecked(b, r + 0x08);
        const ArrayRef tex = array_ref(b, r + 0x14);
        // Only the first texture index is used. It must be checked before names is indexed, and a
        // name the budget refuses leaves the texture absent.
        if (tex.count != 0)
            if (const auto index = u16_at(b, tex.offset);
                index && *index < names.size() && budget.take(names[*index] ? names[*index]->size() : 0))
                e.texture = names[*index];
        const ArrayRef mat = array_ref(b, r + 0x1C);
        if (mat.count != 0)
            if (const auto index = u16_at(b, mat.offset)) {
                const uint64_t mr = materials.offset + 4 * uint64_t(*index);
                if (*index < materials.count && fits(b, mr, 4)) {
                    const uint16_t v = rd_u16(b, mr + 2);
                    e.blend_mode = v;
                    // A stored 2 gives Alpha; 5 gives Opaque while blend_mode still holds 5.
                    // Without a usable material, blend keeps its default, Add.
                    e.blend = v == 1 ? ParticleBlend::AlphaKey
                              : v == 2 ? ParticleBlend::Alpha
                              : (v == 3 || v == 4) ? ParticleBlend::Add
                                                   : ParticleBlend::Opaque;
                }
            }
        e.color = read_track<Vec3>(b, r + 0x24, band_start, band_end, 12, Vec3{1, 1, 1},
                                   [](Bytes f, uint64_t o) { return rd_vec3_unchecked(f, o); }, budget);
        e.alpha = read_track<float>(b, r + 0x40, band_start, band_end, 2, 1.0f,
                                    [](Bytes f, uint64_t o) { return float(rd_i16(f, o)) / 32767.0f; }, budget);
        e.height_above = value_track::track_keys_f32(b, r + 0x5C, band_start, band_end, &budget);
        e.height_below = value_track::track_keys_f32(b, r + 0x78, band_start, band_end, &budget);
        e.edges_per_second = rd_f32(b, r + 0x94);
        // std::fmax also turns a NaN into 0.25, which std::max in this argument order would let
        // through.
        e.edge_lifetime = std::fmax(rd_f32(b, r + 0x98), 0.25f);
        e.gravity = rd_f32(b, r + 0x9C);
        e.tile_rows = std::max<uint16_t>(rd_u16(b, r + 0xA0), 1);
        e.tile_columns = std::max<uint16_t>(rd_u16(b, r + 0xA2), 1);
        if (rd_u32(b, r + 0xB8) != 0)
            if (const auto slot = u16_at(b, rd_u32(b, r + 0xBC))) e.texture_slot = *slot;
        e.visibility = visibility_by_anim(b, r, anims, budget);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace quarnel_m2::ribbons

/*
 * Decodes the emitter records of an M2 file and evaluates the curves their particles follow. The
 * parser first gathers what the records share (texture names, sequence slots, global sequences),
 * then walks the table, reads each record's tracks with read_raw_track and hands them to the
 * emit_timing bakers, charging one budget throughout. Bad input shortens or empties the result
 * instead of raising an error. The life and spline evaluators work later on the decoded values
 * alone, without the file bytes.
 */
#include "quarnel_m2/particles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quarnel_m2/header.hpp"
#include "quarnel_m2/model.hpp"

namespace quarnel_m2::particles {

namespace {

using emit_timing::SeqSlot;

// The last field read from a record is the 28-byte track header at 0x1DC, which ends at 0x1F8 =
// 504. The parser checks the whole table against this size once, and the fixed-offset reads inside
// a record rely on that check.
constexpr uint64_t record_size = 504;

// A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. Zero would pass that test
// and is excluded separately.
bool power_of_two(uint16_t v) { return v != 0 && (v & (v - 1)) == 0; }

std::optional<std::string> clean_name(Bytes bytes) {
    std::string s = lossy_utf8(bytes);
    while (!s.empty() && s.back() == '\0') s.pop_back();
    if (s.empty()) return std::nullopt;
    return s;
}

// The bytes are stored blue, green, red, alpha and come out as RGBA in 0..1. The caller must have
// checked that four bytes are present.
Vec4 color_of(Bytes b, uint64_t o) {
    return {b[o + 2] / 255.0f, b[o + 1] / 255.0f, b[o] / 255.0f, b[o + 3] / 255.0f};
}

// Evaluates one cubic segment from the four points starting at p; the weights sum to 1, with s = 0
// giving p[0] and s = 1 giving p[3].
Vec3 bezier(const Vec3* p, float s) {
    const float u = 1 - s;
    const float w[4] = {u * u * u, 3 * s * u * u, 3 * s * s * u, s * s * s};
    Vec3 r{};
    for (int c = 0; c < 3; ++c) r[c] = w[0] * p[0][c] + w[1] * p[1][c] + w[2] * p[2][c] + w[3] * p[3][c];
    return r;
}

}  // namespace

const char* to_string(ParticleBlend b) {
    switch (b) {
        case ParticleBlend::Add: return "Add";
        case ParticleBlend::Alpha: return "Alpha";
        case ParticleBlend::AlphaKey: return "AlphaKey";
        case ParticleBlend::Opaque: break;
    }
    return "Opaque";
}

// Converting an out-of-range double to an integer is undefined in C++, so the limits are tested
// before the cast. A double holds both int32_t limits exactly.
int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

CellRange cell_range(uint16_t s, uint16_t e) {
    if (e >= s) return {s, int32_t(e) - int32_t(s) + 1, s, e};
    return {int32_t(s) + 1, int32_t(e) - int32_t(s) - 1, s, e};
}

// Splits life at the midpoint and blends start to middle, then middle to end. With a midpoint of
// 0.5, life 0.75 is halfway through the second part. The clamps on the midpoint and on the second
// divisor keep both divisions away from zero.
LifeSample OverLife::sample(float life) const {
    const float t = std::clamp(life, 0.0f, 1.0f);
    const float m = std::clamp(midpoint, 0.001f, 1.0f);
    const bool first_part = m >= t;
    const float c = first_part ? t / m : (t - m) / std::max(1 - m, 0.001f);
    // Squeezes the position into 0.005..0.995, so that without a repeat the cell lookup cannot
    // step past either end of its range. Colour and scale use the same value and so stop just
    // short of their end keys.
    const float l = std::clamp(c, 0.0f, 1.0f) * 0.99f + 0.005f;
    const size_t a = first_part ? 0 : 1, b = a + 1;
    LifeSample s;
    for (int i = 0; i < 4; ++i) s.color[i] = colors[a][i] + l * (colors[b][i] - colors[a][i]);
    s.scale = scales[a] + l * (scales[b] - scales[a]);
    const float repeat = first_part ? head_life_repeat : head_decay_repeat;
    float u = l;
    if (repeat != 1.0f) {
        const float x = repeat * l;
        // Keeps the fraction only, which replays the cell range: a repeat of 2 at l = 0.75 gives
        // 1.5 and so 0.5. The tail ranges have no repeat of their own and share this u.
        u = x - std::trunc(x);
    }
    const CellRange& head = first_part ? head_life : head_decay;
    const CellRange& tail = first_part ? tail_life : tail_decay;
    const auto cell = [&](const CellRange& r) {
        const int32_t v = saturate_i32(std::floor(double(r.first) + double(r.count) * double(u)));
        // Keeps the low eight bits, so cell numbers wrap at 256.
        return uint16_t(uint32_t(v) & 0xFF);
    };
    s.head_cell = cell(head);
    s.tail_cell = cell(tail);
    return s;
}

// Neighbouring segments share an end point, so 4 points make one segment and 7 make two; other
// counts are refused. Each segment's length is approximated by 16 straight chords, and the running
// totals become the knots. Segments of length 1 and 3 give knots 0, 0.25 and 1.
std::optional<SplineData> SplineData::create(std::vector<Vec3> points) {
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return std::nullopt;
    SplineData d;
    const size_t k = (points.size() - 1) / 3;
    d.knots.reserve(k + 1);
    d.knots.push_back(0);
    float total = 0;
    for (size_t i = 0; i < k; ++i) {
        const Vec3* p = &points[3 * i];
        Vec3 prev = p[0];
        float len = 0;
        for (int j = 1; j <= 16; ++j) {
            const Vec3 q = bezier(p, float(j) / 16.0f);
            const float dx = q[0] - prev[0], dy = q[1] - prev[1], dz = q[2] - prev[2];
            len += std::sqrt(dx * dx + dy * dy + dz * dz);
            prev = q;
        }
        total += len;
        d.knots.push_back(total);
    }
    // When all points coincide the total is 0, and the knots stay at 0 instead of being divided by
    // it.
    if (d.knots.back() > 0)
        for (float& kn : d.knots) kn /= total;
    d.points = std::move(points);
    return d;
}

namespace {

// Finds the segment holding u and the position inside it. With knots 0, 0.25 and 1, u = 0.5 falls
// in segment 1 at (0.5 - 0.25) / 0.75, about 0.33. The last segment is the default, which covers u
// = 1, and the floor on the divisor handles segments of zero length.
std::pair<size_t, float> locate(const SplineData& d, float u) {
    const size_t k = d.knots.size() - 1;
    size_t i = k - 1;
    for (size_t j = 0; j < k; ++j)
        if (u < d.knots[j + 1]) {
            i = j;
            break;
        }
    const float s = (u - d.knots[i]) / std::max(d.knots[i + 1] - d.knots[i], 0.000001f);
    return {i, std::clamp(s, 0.0f, 1.0f)};
}

}  // namespace

Vec3 SplineData::eval(float u) const {
    if (u <= 0) return points.front();
    if (u >= 1) return points.back();
    const auto [i, s] = locate(*this, u);
    return bezier(&points[3 * i], s);
}

// Uses the derivatives of the four bezier weights. The result is taken with respect to the
// position inside the segment and is not normalised, so its length varies, and it can be zero
// where control points coincide.
Vec3 SplineData::tangent(float u) const {
    const auto [i, s] = locate(*this, std::clamp(u, 0.0f, 1.0f));
    const Vec3* p = &points[3 * i];
    const float v = 1 - s;
    const float w[4] = {-3 * v * v, 3 * v * (1 - 3 * s), 3 * s * (2 - 3 * s), 3 * s * s};
    Vec3 r{};
    for (int c = 0; c < 3; ++c) r[c] = w[0] * p[0][c] + w[1] * p[1][c] + w[2] * p[2][c] + w[3] * p[3][c];
    return r;
}

Vec3 le_vec3(Bytes b, uint64_t at) { return fits(b, at, 12) ? rd_vec3_unchecked(b, at) : Vec3{}; }

const ValueReader le_f32{4, [](Bytes f, uint64_t o) { return rd_f32(f, o); }};
const ValueReader on_off{1, [](Bytes f, uint64_t o) { return f[o] != 0 ? 1.0f : 0.0f; }};

// Reads a 28-byte header: interpolation, global sequence, then references to ranges, times and
// values. The interpolation and global sequence are set before the budget is asked, so a track
// refused there still carries them.
M2Track<float> read_raw_track(Bytes b, uint64_t at, const ValueReader& reader, quarnel_bytes::Budget* budget) {
    const uint64_t value_size = reader.size;
    M2Track<float> t;
    t.global_sequence = 0xFFFF;
    if (!fits(b, at, 28)) return t;
    t.interpolation = rd_u16(b, at);
    t.global_sequence = rd_u16(b, at + 2);
    const ArrayRef ranges = array_ref(b, at + 4);
    const ArrayRef times = array_ref(b, at + 12);
    const ArrayRef values = array_ref(b, at + 20);
    // Times and values are paired by index, so the shorter list decides: 5 times with 3 values
    // give 3 keys.
    const uint64_t n = std::min(times.count, values.count);
    const bool ranges_fit = fits(b, ranges.offset, 8 * uint64_t(ranges.count));
    const bool keys_fit = n > 0 && fits(b, times.offset, 4 * n) && fits(b, values.offset, value_size * n);
    if (budget && !budget->take((ranges_fit ? ranges.count : 0) + (keys_fit ? n : 0))) return t;
    if (ranges_fit) {
        t.ranges.reserve(ranges.count);
        for (uint64_t i = 0; i < ranges.count; ++i)
            t.ranges.emplace_back(rd_u32(b, ranges.offset + 8 * i), rd_u32(b, ranges.offset + 8 * i + 4));
    }
    if (keys_fit) {
        t.keys.reserve(n);
        for (uint64_t i = 0; i < n; ++i)
            t.keys.emplace_back(rd_u32(b, times.offset + 4 * i), reader.read(b, values.offset + value_size * i));
    }
    return t;
}

std::vector<std::optional<std::string>> texture_names(Bytes b) {
    std::vector<std::optional<std::string>> names;
    if (auto m = parse_m2(b)) {
        names.reserve(m->textures.size());
        // Unnamed textures keep their place as nullopt, because emitters refer to this list by
        // texture index.
        for (const auto& t : m->textures) names.push_back(clean_name(t.file_name));
    }
    return names;
}

std::vector<ParticleEmitterDef> parse_m2_particle_emitters(Bytes b) {
    std::vector<ParticleEmitterDef> out;
    const auto names = texture_names(b);
    if (b.size() < 324 || !has_md20(b)) return out;
    const ArrayRef table = array_ref(b, header::particle_emitters);
    if (table.count < 1 || table.count > 256 || !fits(b, table.offset, record_size * table.count)) return out;

    std::vector<SeqSlot> slots;
    const ArrayRef seqs = array_ref(b, header::animations);
    for (uint64_t i = 0; i < seqs.count; ++i) {
        const uint64_t r = seqs.offset + header::sequence_size * i;
        // Stops at the first record outside the file, so a huge stored count cannot drive the loop
        // past the data.
        if (!fits(b, r, header::sequence_size)) break;
        slots.push_back({size_t(i), rd_u32(b, r + 4), rd_u32(b, r + 8), (b[r + 16] & 0x1) == 0});
    }
    // Without any readable sequence, one slot spanning all times stands in, so the tracks still
    // have a slot to be baked for.
    if (slots.empty()) slots.push_back({0, 0, 0xFFFFFFFFu, true});
    std::vector<uint32_t> gs;
    const ArrayRef gref = array_ref(b, header::global_sequences);
    for (uint64_t i = 0; i < gref.count; ++i) {
        const auto v = u32_at(b, gref.offset + 4 * i);
        if (!v) break;
        gs.push_back(*v);
    }

    // Every record may point at the same names, points and track bytes: what the records copy
    // and bake is charged to one budget for the file, and the list ends once it is spent.
    auto budget = models::key_anim::KeyBudget::for_input(b.size());
    out.reserve(table.count);
    for (uint64_t i = 0; i < table.count; ++i) {
        // Each pass that gets beyond this test appends one emitter, so the position in the result
        // equals the record index even when the list ends early.
        if (budget.exhausted()) break;
        const uint64_t r = table.offset + record_size * i;
        ParticleEmitterDef e;
        e.flags = rd_u32(b, r + 0x04);
        e.position = rd_vec3_unchecked(b, r + 0x08);
        e.bone = rd_u16(b, r + 0x14);
        const uint16_t texture = rd_u16(b, r + 0x16);
        if (texture < names.size() && budget.take(names[texture] ? names[texture]->size() : 0))
            e.texture = names[texture];
        for (auto [field, target] : {std::pair{r + 0x18, &e.geometry_model}, std::pair{r + 0x20, &e.recursion_model}}) {
            const ArrayRef name = array_ref(b, field);
            if (name.count > 1 && fits(b, name.offset, name.count) && budget.take(name.count))
                *target = clean_name(b.subspan(name.offset, name.count));
        }
        const uint8_t blend = b[r + 0x28];
        const uint16_t type = rd_u16(b, r + 0x2A);
        e.shape = type == 2 ? EmitterShape::Sphere : type == 3 ? EmitterShape::Spline : EmitterShape::Plane;
        e.particle_type = b[r + 0x2C];
        if (type == 3) {
            const ArrayRef pts = array_ref(b, r + 0x1D4);
            if (pts.count >= 3) {
                // Rounds the count to the 3k + 1 points that SplineData::create accepts: 4 and 5
                // both give 4, and 7 gives 7. The bounds check and the budget use this m, since it
                // is the number of points read.
                const uint64_t m = 3 * (uint64_t(pts.count) / 3) + 1;
                if (fits(b, pts.offset, 12 * m) && budget.take(m)) {
                    std::vector<Vec3> points(m);
                    for (uint64_t k = 0; k < m; ++k) points[k] = rd_vec3_unchecked(b, pts.offset + 12 * k);
                    e.spline = SplineData::create(std::move(points));
                }
            }
        }
        const uint16_t rows = rd_u16(b, r + 0x30), cols = rd_u16(b, r + 0x32);
        // Both sizes must pass, otherwise the emitter keeps the default grid of 1 by 1; 4 rows
        // with 3 columns are dropped together.
        if (power_of_two(rows) && power_of_two(cols)) {
            e.tile_rows = rows;
            e.tile_columns = cols;
        }
        for (int k = 0; k < 3; ++k) e.over_life.colors[k] = color_of(b, r + 0x150 + 4 * k);
        e.over_life.midpoint = rd_f32(b, r + 0x14C);
        e.over_life.scales = rd_vec3_unchecked(b, r + 0x15C);
        e.over_life.head_life = cell_range(rd_u16(b, r + 0x168), rd_u16(b, r + 0x16A));
        e.over_life.head_life_repeat = float(rd_u16(b, r + 0x16C));
        e.over_life.head_decay = cell_range(rd_u16(b, r + 0x16E), rd_u16(b, r + 0x170));
        e.over_life.head_decay_repeat = float(rd_u16(b, r + 0x172));
        e.over_life.tail_life = cell_range(rd_u16(b, r + 0x174), rd_u16(b, r + 0x176));
        e.over_life.tail_decay = cell_range(rd_u16(b, r + 0x178), rd_u16(b, r + 0x17A));
        e.blend = blend == 1 ? ParticleBlend::AlphaKey
                  : (blend == 2 || blend == 5 || blend == 6) ? ParticleBlend::Alpha
                  : (blend == 3 || blend == 4)               ? ParticleBlend::Add
                                                             : ParticleBlend::Opaque;
        // Lighting is turned off by flag 0x1, and also by blend values 5 and 6 whatever the flags
        // say.
        e.lit = !(e.flags & 0x1) && (blend <= 4 || blend >= 7);

        // The nine track headers are 28 bytes apart except for the gap at 0x0DC, where the rate
        // track sits. EmitParams::bake receives them as a plain array, so their order here must
        // not change.
        static constexpr uint64_t channel_offsets[9] = {0x034, 0x050, 0x06C, 0x088, 0x0A4,
                                                        0x0C0, 0x0F8, 0x114, 0x130};
        std::array<M2Track<float>, 9> channels;
        for (size_t c = 0; c < 9; ++c) channels[c] = read_raw_track(b, r + channel_offsets[c], le_f32, &budget);
        const auto rate = read_raw_track(b, r + 0x0DC, le_f32, &budget);
        const auto enabled = read_raw_track(b, r + 0x1DC, on_off, &budget);
        // The raw tracks have already been charged when baking starts, and baking draws on the
        // same budget, so earlier records are served before later ones.
        e.timing = emit_timing::EmitTiming::bake(rate, enabled, slots, gs, &budget);
        e.params = emit_timing::EmitParams::bake(channels, slots, gs, &budget);

        e.tail_length = rd_f32(b, r + 0x17C);
        e.twinkle_speed = rd_f32(b, r + 0x180);
        e.twinkle_percent = rd_f32(b, r + 0x184);
        e.twinkle_scale_min = rd_f32(b, r + 0x188);
        e.twinkle_scale_max = rd_f32(b, r + 0x18C);
        e.burst_multiplier = rd_f32(b, r + 0x190);
        e.drag = rd_f32(b, r + 0x194);
        e.spin = rd_f32(b, r + 0x198);
        e.tumble_min = rd_vec3_unchecked(b, r + 0x19C);
        e.tumble_max = rd_vec3_unchecked(b, r + 0x1A8);
        e.follow_speed1 = rd_f32(b, r + 0x1C4);
        e.follow_scale1 = rd_f32(b, r + 0x1C8);
        e.follow_speed2 = rd_f32(b, r + 0x1CC);
        e.follow_scale2 = rd_f32(b, r + 0x1D0);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace quarnel_m2::particles

// Particle emitters of an M2 model: one ParticleEmitterDef per 504-byte emitter record, with its
// timing and launch parameters baked per sequence slot, and the per-particle evaluators (colour,
// size and texture cell over life; the spline path of spline emitters). Never fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_m2/emit_timing.hpp"
#include "quarnel_m2/track.hpp"

namespace quarnel_m2::particles {

enum class EmitterShape : uint8_t { Plane = 0, Sphere = 1, Spline = 2 };
enum class ParticleBlend : uint8_t { Add = 0, Alpha = 1, AlphaKey = 2, Opaque = 3 };
const char* to_string(ParticleBlend b);

struct CellRange {
    int32_t first = 0;
    int32_t count = 0;  // negative for a descending range
    uint16_t start = 0, end = 0;
    bool operator==(const CellRange&) const = default;
};
CellRange cell_range(uint16_t start, uint16_t end);

struct LifeSample {
    Vec4 color{};
    float scale = 0;
    uint16_t head_cell = 0, tail_cell = 0;
    bool operator==(const LifeSample&) const = default;
};

struct OverLife {
    std::array<Vec4, 3> colors{};  // start, middle, end; RGBA 0..1
    CellRange head_life, head_decay, tail_life, tail_decay;
    float head_life_repeat = 1, head_decay_repeat = 1;
    float midpoint = 0.5f;
    Vec3 scales{};
    bool operator==(const OverLife&) const = default;

    // `life` is the particle's age over its lifespan.
    [[nodiscard]] LifeSample sample(float life) const;
};

struct SplineData {
    std::vector<Vec3> points;  // 1 + 3k control points: k cubic Bezier segments
    std::vector<float> knots;  // k + 1 cumulative arc lengths over the total
    bool operator==(const SplineData&) const = default;

    static std::optional<SplineData> create(std::vector<Vec3> points);
    [[nodiscard]] Vec3 eval(float u) const;
    [[nodiscard]] Vec3 tangent(float u) const;
};

struct ParticleEmitterDef {
    emit_timing::EmitTiming timing;
    emit_timing::EmitParams params;
    std::optional<std::string> geometry_model, recursion_model;
    std::optional<std::string> texture;
    std::optional<SplineData> spline;
    OverLife over_life;
    uint32_t flags = 0;
    Vec3 position{};
    // burst_multiplier: the share of the emitter's own motion its new particles carry (flag 0x40).
    float tail_length = 0, drag = 0, burst_multiplier = 0, spin = 0, twinkle_speed = 0, twinkle_percent = 0,
          twinkle_scale_min = 0, twinkle_scale_max = 0, follow_speed1 = 0, follow_scale1 = 0, follow_speed2 = 0,
          follow_scale2 = 0;
    Vec3 tumble_min{}, tumble_max{};
    uint16_t bone = 0;
    uint16_t tile_rows = 1, tile_columns = 1;  // powers of two
    bool lit = true;
    EmitterShape shape = EmitterShape::Plane;
    ParticleBlend blend = ParticleBlend::Opaque;
    uint8_t particle_type = 0;
};

std::vector<ParticleEmitterDef> parse_m2_particle_emitters(Bytes bytes);

// A value encoding of a raw track: its size and a reader of one in-file value.
struct ValueReader {
    uint64_t size;
    float (*read)(Bytes, uint64_t);
};
extern const ValueReader le_f32;  // four-byte little-endian floats
extern const ValueReader on_off;  // one byte each: 1.0 when non-zero, else 0.0

// A raw track: ranges read whole or not at all, keys likewise. With a budget both are charged
// first; a track that does not fit in what remains reads without ranges or keys.
M2Track<float> read_raw_track(Bytes b, uint64_t at, const ValueReader& reader, quarnel_bytes::Budget* budget = nullptr);
Vec3 le_vec3(Bytes b, uint64_t at);

// The model's texture names for the emitter readers: lossy text, trailing NULs removed, an empty
// name none; empty when parse_m2 fails.
std::vector<std::optional<std::string>> texture_names(Bytes bytes);

// Saturating float-to-integer conversion: NaN gives 0.
int32_t saturate_i32(double v);

}  // namespace quarnel_m2::particles

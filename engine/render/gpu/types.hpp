// Plain descriptions of the GPU facade: formats, usages, texture and sampler descriptions, the
// render state of a pipeline and the rectangles passes and copies work on. No GL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::gpu {

enum class Format : uint8_t { R8, RG8, RGBA8, RGBA8Srgb, RGBA16F, Depth32F, BC1, BC2, BC3 };

std::string_view format_name(Format f);
bool is_compressed(Format f);
bool is_depth(Format f);
// Bytes of one texel, or of one 4 × 4 block for the compressed formats.
uint32_t block_bytes(Format f);
uint32_t block_size(Format f);  // 1, or 4 for the compressed formats
// The bytes of a w × h region of the format (whole blocks for the compressed ones).
uint64_t region_bytes(Format f, uint32_t w, uint32_t h);

enum Usage : uint32_t {
    CopySrc = 1, CopyDst = 2, Sampled = 4, Attachment = 8, Uniform = 16, Storage = 32, Vertex = 64, Index = 128,
};

struct URect {
    uint32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const URect&) const = default;
};
struct FRect {
    float x = 0, y = 0, w = 0, h = 0;
};
// A byte range of a buffer; size 0 means "to the end".
struct URange {
    uint64_t offset = 0, size = 0;
};

struct TextureDesc {
    std::string label;
    uint32_t w = 1, h = 1, layers = 1, mips = 1, samples = 1;
    Format fmt = Format::RGBA8;
    uint32_t usage = Sampled | CopyDst;
    bool array = false;  // a 2-D array texture (also with one layer)
};

struct SamplerDesc {
    enum Addr : uint8_t { Repeat, Clamp };
    Addr u = Clamp, v = Clamp, w = Clamp;
    bool mag_linear = true, min_linear = true, mip_linear = false;
    float lod_min = 0, lod_max = 32;
    uint16_t aniso = 1;
    auto operator<=>(const SamplerDesc&) const = default;
};

enum class Compare : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class Factor : uint8_t {
    Zero, One, Src, OneMinusSrc, SrcAlpha, OneMinusSrcAlpha, Dst, OneMinusDst, DstAlpha, OneMinusDstAlpha,
};
enum class BlendOp : uint8_t { Add, Subtract, ReverseSubtract, Min, Max };
struct BlendComp {
    Factor src = Factor::One, dst = Factor::Zero;
    BlendOp op = BlendOp::Add;
    auto operator<=>(const BlendComp&) const = default;
};
struct Blend {
    BlendComp color, alpha;
    auto operator<=>(const Blend&) const = default;
};
struct ColorTarget {
    ColorTarget() = default;
    ColorTarget(Format f, std::optional<Blend> b = std::nullopt, uint8_t mask = 0xF) : fmt(f), blend(b), write_mask(mask) {}
    Format fmt = Format::RGBA8;
    std::optional<Blend> blend;
    uint8_t write_mask = 0xF;  // bit 0 red … bit 3 alpha
    auto operator<=>(const ColorTarget&) const = default;
};
// Reverse-Z by default: depth cleared to 0, nearer fragments have greater depth.
struct DepthState {
    Format fmt = Format::Depth32F;
    bool write = true;
    Compare cmp = Compare::GreaterEqual;
    int32_t bias = 0;
    float slope = 0;
    float clamp = 0;
    auto operator<=>(const DepthState&) const = default;
};

struct VertexAttr {
    uint32_t location = 0;
    // The integer formats reach the shader as integers (uint, uvec4); Unorm8x4 as floats 0…1.
    enum Fmt : uint8_t { F32, F32x2, F32x3, F32x4, U32, U32x2, U32x4, U16x4, U8x4, Unorm8x4, Unorm16x2 } fmt = F32x3;
    uint32_t offset = 0;
    auto operator<=>(const VertexAttr&) const = default;
};
uint32_t vertex_format_bytes(VertexAttr::Fmt f);

struct VertexLayout {
    uint32_t stride = 0;
    std::vector<VertexAttr> attrs;
    bool per_instance = false;
    auto operator<=>(const VertexLayout&) const = default;
};

}  // namespace engine::gpu

/*
 * Holds the lookup tables behind the GPU facade's enums. One group answers size questions (bytes
 * per texel or block, region sizes, vertex attribute sizes), and the other turns formats, compare
 * functions, blend factors and blend operations into OpenGL constants. The functions are pure and
 * share no state. Each switch is followed by a fallback return, so a value outside the enum still
 * gives a defined result. A new enumerator needs a case in each table that switches on its enum,
 * or it silently takes that fallback.
 */
#include "engine/render/gpu/types.hpp"

#include "engine/render/gpu/gl_impl.hpp"

namespace engine::gpu {

std::string_view format_name(Format f) {
    switch (f) {
        case Format::R8: return "R8";
        case Format::RG8: return "RG8";
        case Format::RGBA8: return "RGBA8";
        case Format::RGBA8Srgb: return "RGBA8Srgb";
        case Format::RGBA16F: return "RGBA16F";
        case Format::Depth32F: return "Depth32F";
        case Format::BC1: return "BC1";
        case Format::BC2: return "BC2";
        case Format::BC3: return "BC3";
    }
    return "?";
}

bool is_compressed(Format f) { return f == Format::BC1 || f == Format::BC2 || f == Format::BC3; }
bool is_depth(Format f) { return f == Format::Depth32F; }

uint32_t block_bytes(Format f) {
    switch (f) {
        case Format::R8: return 1;
        case Format::RG8: return 2;
        case Format::RGBA8:
        case Format::RGBA8Srgb:
        case Format::Depth32F: return 4;
        case Format::RGBA16F: return 8;
        case Format::BC1: return 8;
        case Format::BC2:
        case Format::BC3: return 16;
    }
    return 4;
}

uint32_t block_size(Format f) { return is_compressed(f) ? 4 : 1; }

// Rounds each side up to whole blocks before multiplying. A 6 × 6 BC1 region is 2 × 2 blocks of 8
// bytes, 32 in all; for uncompressed formats the block side is 1 and this is w × h × texel size. A
// zero side gives 0. The cast on the first factor makes the product 64-bit.
uint64_t region_bytes(Format f, uint32_t w, uint32_t h) {
    uint32_t b = block_size(f);
    return uint64_t((w + b - 1) / b) * ((h + b - 1) / b) * block_bytes(f);
}

uint32_t vertex_format_bytes(VertexAttr::Fmt f) {
    switch (f) {
        case VertexAttr::F32: return 4;
        case VertexAttr::F32x2: return 8;
        case VertexAttr::F32x3: return 12;
        case VertexAttr::F32x4: return 16;
        case VertexAttr::U32: return 4;
        case VertexAttr::U32x2: return 8;
        case VertexAttr::U32x4: return 16;
        case VertexAttr::U16x4: return 8;
        case VertexAttr::U8x4: return 4;
        case VertexAttr::Unorm8x4: return 4;
        case VertexAttr::Unorm16x2: return 4;
    }
    return 4;
}

// Gives internal format, transfer format and component type. The compressed entries leave the last
// two at 0, because GL's compressed uploads take the internal format and a byte count instead.
GlFormat gl_format(Format f) {
    switch (f) {
        case Format::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
        case Format::RG8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
        case Format::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        // Only the internal format differs from RGBA8: the bytes are transferred alike, and GL
        // converts from sRGB when sampling.
        case Format::RGBA8Srgb: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case Format::RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
        case Format::Depth32F: return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
        case Format::BC1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0};
        case Format::BC2: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0};
        case Format::BC3: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

GLenum gl_compare(Compare c) {
    switch (c) {
        case Compare::Never: return GL_NEVER;
        case Compare::Less: return GL_LESS;
        case Compare::Equal: return GL_EQUAL;
        case Compare::LessEqual: return GL_LEQUAL;
        case Compare::Greater: return GL_GREATER;
        case Compare::NotEqual: return GL_NOTEQUAL;
        case Compare::GreaterEqual: return GL_GEQUAL;
        case Compare::Always: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

GLenum gl_factor(Factor f) {
    switch (f) {
        case Factor::Zero: return GL_ZERO;
        case Factor::One: return GL_ONE;
        case Factor::Src: return GL_SRC_COLOR;
        case Factor::OneMinusSrc: return GL_ONE_MINUS_SRC_COLOR;
        case Factor::SrcAlpha: return GL_SRC_ALPHA;
        case Factor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case Factor::Dst: return GL_DST_COLOR;
        case Factor::OneMinusDst: return GL_ONE_MINUS_DST_COLOR;
        case Factor::DstAlpha: return GL_DST_ALPHA;
        case Factor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

GLenum gl_blend_op(BlendOp o) {
    switch (o) {
        case BlendOp::Add: return GL_FUNC_ADD;
        case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        // With GL_MIN and GL_MAX, GL ignores the blend factors.
        case BlendOp::Min: return GL_MIN;
        case BlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

}  // namespace engine::gpu

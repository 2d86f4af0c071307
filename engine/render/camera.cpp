/*
 * Builds the reverse-Z matrices and uses such matrices to convert between viewport pixels and
 * world space. Projection keeps its aspect current through update and then yields the
 * clip_from_view matrix that both viewport functions take. Those two mirror each other, so a
 * change of the depth or y convention in a matrix must be carried into both. The Image factories
 * fill in a description, and for solid also the pixels.
 */
#include "engine/render/camera.hpp"

#include <cmath>

namespace engine {

// Clip z is the constant near and w the distance ahead, so depth is near / distance: with near
// 0.1, a point 0.1 away gets 1 and one 10 away gets 0.01.
glm::mat4 perspective_infinite_reverse(float fov_y, float aspect, float near) {
    float f = 1.0f / std::tan(fov_y * 0.5f);
    glm::mat4 m(0.0f);
    m[0][0] = f / (aspect > 0 ? aspect : 1.0f);
    m[1][1] = f;
    m[2][3] = -1.0f;
    m[3][2] = near;
    return m;
}

// View z of -near maps to 1 and -far to 0; with -1000 and 1000 the camera's own plane lands at
// 0.5. Each pair of bounds must differ, since its difference is a divisor.
glm::mat4 orthographic_reverse(float l, float r, float b, float t, float near, float far) {
    glm::mat4 m(1.0f);
    m[0][0] = 2.0f / (r - l);
    m[1][1] = 2.0f / (t - b);
    m[2][2] = 1.0f / (far - near);
    m[3][0] = -(r + l) / (r - l);
    m[3][1] = -(t + b) / (t - b);
    m[3][2] = far / (far - near);
    return m;
}

float target_scale_factor(const RenderTarget& target, float window_scale) {
    const float s = target.kind == RenderTarget::ToWindow ? window_scale : target.scale;
    return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

Ortho default_2d_ortho(glm::uvec2 viewport, float scale_factor) {
    return Ortho{glm::vec2(viewport) / scale_factor, -1000, 1000};
}

std::optional<Ray3d> viewport_to_world(const glm::mat4& clip_from_view, const glm::mat4& world_from_view, glm::uvec4 vp,
                                       glm::vec2 point) {
    if (vp.z == 0 || vp.w == 0) return std::nullopt;
    // Pixel y grows downwards and clip y upwards, hence the reversed y term: in an 800 x 600
    // viewport at 0,0 the point 0,0 becomes -1,1.
    glm::vec2 ndc((point.x - float(vp.x)) / float(vp.z) * 2.0f - 1.0f, 1.0f - (point.y - float(vp.y)) / float(vp.w) * 2.0f);
    glm::mat4 world_from_clip = world_from_view * glm::inverse(clip_from_view);
    // Reverse-Z: 1 is the near plane; 0.5 is a second point along the same ray (the far plane of
    // an infinite projection cannot be unprojected).
    glm::vec4 n = world_from_clip * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec4 f = world_from_clip * glm::vec4(ndc, 0.5f, 1.0f);
    if (n.w == 0.0f || f.w == 0.0f) return std::nullopt;
    glm::vec3 a = glm::vec3(n) / n.w, b = glm::vec3(f) / f.w;
    glm::vec3 dir = b - a;
    float len = glm::length(dir);
    // The negated comparison also rejects a NaN length.
    if (!(len > 0.0f) || !std::isfinite(len)) return std::nullopt;
    return Ray3d{a, dir / len};
}

std::optional<glm::vec2> world_to_viewport(const glm::mat4& clip_from_view, const glm::mat4& world_from_view, glm::uvec4 vp,
                                           glm::vec3 world) {
    glm::vec4 clip = clip_from_view * glm::inverse(world_from_view) * glm::vec4(world, 1.0f);
    // Dividing by a negative w would mirror points behind the camera into the picture.
    if (clip.w <= 0.0f) return std::nullopt;
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (ndc.z < 0.0f || ndc.z > 1.0f) return std::nullopt;
    return glm::vec2(float(vp.x) + (ndc.x + 1.0f) * 0.5f * float(vp.z), float(vp.y) + (1.0f - ndc.y) * 0.5f * float(vp.w));
}

void Projection::update(float w, float h) {
    if (auto* pp = std::get_if<Perspective>(&p)) {
        // A zero height keeps the last aspect instead of dividing by zero.
        if (h > 0) pp->aspect = w / h;
    } else if (auto* c = std::get_if<std::shared_ptr<CustomProjection>>(&p)) {
        if (*c) (*c)->update(w, h);
    }
}

glm::mat4 Projection::clip_from_view() const {
    if (const auto* pp = std::get_if<Perspective>(&p)) return perspective_infinite_reverse(pp->fov, pp->aspect, pp->near);
    if (const auto* o = std::get_if<Ortho>(&p)) {
        glm::vec2 h = o->area * 0.5f;
        return orthographic_reverse(-h.x, h.x, -h.y, h.y, o->near, o->far);
    }
    const auto& c = std::get<std::shared_ptr<CustomProjection>>(p);
    return c ? c->clip_from_view() : glm::mat4(1.0f);
}

Image Image::solid(uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba, gpu::Format fmt) {
    Image i;
    i.desc.label = "solid";
    i.desc.w = w;
    i.desc.h = h;
    i.desc.fmt = fmt;
    i.desc.usage = gpu::Sampled | gpu::CopyDst | gpu::CopySrc;
    i.data.reserve(size_t(w) * h * 4);
    for (size_t k = 0; k < size_t(w) * h; ++k) i.data.insert(i.data.end(), rgba.begin(), rgba.end());
    return i;
}

Image Image::render_target(uint32_t w, uint32_t h, gpu::Format fmt) {
    Image i;
    i.desc.label = "render target";
    i.desc.w = w;
    i.desc.h = h;
    i.desc.fmt = fmt;
    i.desc.usage = gpu::Attachment | gpu::Sampled | gpu::CopySrc | gpu::CopyDst;
    return i;
}

}  // namespace engine

// The arena screens' two interface materials: `fill::FillMaterial`, the soft gradients of the card
// faces and the level-up and results vignettes (a vertical three-stop ramp or a radial fade mixed in
// Oklab, an optional soft elliptical light, rounded corners and a dither against banding), and
// `hud::SweepUiMaterial`, the dark cooldown pie over a HUD icon. Each is a uniform block and a
// fragment program that the engine's interface-material plug-in draws over the node's rectangle
// with straight alpha; the arena plug-in adds that plug-in once for each type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace engine::gpu {
struct PipelineDesc;
}

namespace quarnel_app::skarrow::fill {

// A colour as a caller states it: linear RGBA (what the node interface takes), or sRGB-encoded
// red, green and blue with a plain alpha. The fill stores every colour linear.
struct Colour {
    glm::vec4 value{0.0f};
    bool encoded = false;  // true: value.rgb is sRGB-encoded

    Colour() = default;
    // Linear, as every node colour of the engine is.
    Colour(glm::vec4 linear_rgba) : value(linear_rgba) {}  // NOLINT(google-explicit-constructor)
    static Colour srgb(float r, float g, float b, float a = 1.0f) { return Colour{glm::vec4(r, g, b, a), true}; }
    static Colour linear(float r, float g, float b, float a = 1.0f) { return Colour{glm::vec4(r, g, b, a), false}; }

    // Linear RGBA with the exact sRGB curve; alpha unchanged.
    [[nodiscard]] glm::vec4 to_linear() const;

private:
    Colour(glm::vec4 v, bool e) : value(v), encoded(e) {}
};

// Six groups of four floats, the 96 bytes of the fragment program's uniform block in this order.
struct FillMaterial {
    glm::vec4 a{0.0f};        // vertical: top; radial: centre (linear)
    glm::vec4 b{0.0f};        // vertical: middle stop; radial: zero
    glm::vec4 c{0.0f};        // vertical: bottom; radial: the farthest corner
    glm::vec4 glow{0.0f};     // the light's linear rgb and peak alpha (0: no light)
    glm::vec4 glow_at{0.0f};  // the light's centre in node uv, radii as fractions of the node's height
    glm::vec4 shape{0.0f};    // corner radius / height, 0 vertical or 1 radial, middle stop, 0

    // A radial fade from the centre to the corners: square corners, no light.
    [[nodiscard]] static FillMaterial radial(Colour centre, Colour edge);
    // A vertical ramp top → middle (at `middle_stop`, 0…1 of the height) → bottom, corners rounded
    // by `corner_radius` times the node's height (0: square).
    [[nodiscard]] static FillMaterial vertical(Colour top, Colour middle, float middle_stop, Colour bottom,
                                               float corner_radius);
    // The material with a light of that colour (its alpha the light's peak) centred at (u, v) with
    // radii (rx, ry) times the node's height; every other field as it was.
    [[nodiscard]] static FillMaterial with_glow(FillMaterial material, Colour light, float u, float v, float rx, float ry);

    // What the interface-material plug-in asks of a material type.
    static std::string fragment();
    std::vector<std::uint8_t> uniform() const;
    static void specialize(engine::gpu::PipelineDesc& desc);

    bool operator==(const FillMaterial&) const = default;
};

// The uniform block's size in bytes.
inline constexpr std::size_t FILL_UNIFORM_SIZE = 96;

}  // namespace quarnel_app::skarrow::fill

namespace quarnel_app::skarrow::hud {

// The cooldown sweep over an icon: `sweep` is the fraction of the cooldown left, 1 just cast (all
// dark) to 0 ready (clear); the HUD rewrites it in place every frame.
struct SweepUiMaterial {
    float sweep = 0.0f;

    static std::string fragment();
    std::vector<std::uint8_t> uniform() const;
    static void specialize(engine::gpu::PipelineDesc& desc);

    bool operator==(const SweepUiMaterial&) const = default;
};

}  // namespace quarnel_app::skarrow::hud

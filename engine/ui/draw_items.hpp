// What the extraction of the node interface hands to its drawing, inside the render world: one
// item per quad, nine-slice or material node of the frame, in stack order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <glm/mat2x2.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ui/render.hpp"
#include "engine/ui/text_backend.hpp"

namespace engine::ui_draw {

enum class ItemKind : uint8_t { Quad, Slice, Material, Look };
// Within one node: box shadows, background, gradients, image, border, text shadow, text, material.
enum class Layer : uint8_t { BoxShadow, Background, Gradient, Image, Border, Shadow, Text, Material };

inline constexpr uint32_t kTextured = 1, kRightVertex = 2, kBottomVertex = 4;
inline constexpr uint32_t kBorderLeft = 256, kBorderTop = 512, kBorderRight = 1024, kBorderBottom = 2048;
inline constexpr uint32_t kBorderAll = kBorderLeft | kBorderTop | kBorderRight | kBorderBottom;
inline constexpr uint32_t kTransformed = 4096;  // drawn through a transform: edges smoothed over view pixels
// Looks: a shadow, or one segment of a gradient between two stops (the first segment also paints
// what lies before its first stop, the last what lies beyond its last).
inline constexpr uint32_t kLookShadow = 1, kLookLinear = 2, kLookConic = 4, kLookFirst = 8, kLookLast = 16, kLookTransformed = 32;
inline constexpr uint32_t kNoTransform = ~0u;

// What a look item draws beyond its quad. The shape is `box` (physical pixels, cut by the item's
// radii); the gradient coordinate of a point p (relative to the box's centre) is
// coord_linear * p + coord_offset: its x the position along a linear gradient's line, or the offset
// from a conic gradient's centre. params: shadows (deviation of the blur, 0, 0, 0); gradient
// segments (start and end position of the segment, hint, conic start angle).
struct Look {
    URect box;
    uint32_t flags = 0;
    glm::vec4 colour_end{0.0f};
    glm::vec4 params{0.0f};
    glm::mat2 coord_linear{1.0f};
    glm::vec2 coord_offset{0.0f};
};

struct Item {
    uint32_t stack = 0;
    Layer layer = Layer::Background;
    ItemKind kind = ItemKind::Quad;
    AssetId<Image> image;  // invalid: untextured
    URect rect;            // physical pixels of the view
    std::optional<URect> clip;
    glm::vec4 colour{1.0f};
    glm::vec4 uv{0, 0, 1, 1};  // quads: u min, v min, u max, v max
    uint32_t flags = 0;
    glm::vec4 radius{0.0f};  // top left, top right, bottom right, bottom left
    glm::vec4 border{0.0f};  // left, top, right, bottom
    // Slices: texture and target dividing lines, repeat counts (uv carries the atlas rectangle).
    glm::vec4 texture_slices{0, 0, 1, 1}, target_slices{0, 0, 1, 1}, repeat{1, 1, 1, 1};
    uint32_t material_kind = 0, material = 0;  // material items: the kind, the snapshot
    uint32_t look = 0;                         // look items: their entry in `looks`
    uint32_t transform = kNoTransform;         // an entry in `transforms`: where the quad is drawn
};

struct ExtractedUi {
    std::optional<Entity> camera;
    std::vector<Item> items;
    std::vector<MaterialSnapshot> materials;
    std::vector<Look> looks;
    std::vector<UiGlobalTransform> transforms;
    // Some node has a shadow or a gradient (hidden ones too, so that a warm-up can make the pipeline).
    bool wants_looks = false;
};

struct MaterialKinds {
    std::vector<MaterialKind> kinds;
};

// Laid-out glyphs of a text node, kept while its text, font, layout, scale and box stay the same.
struct TextCacheEntry {
    Text text;
    TextFont font;
    TextLayout layout;
    float scale = 0;
    glm::vec2 box{0.0f};
    const TextBackend* backend = nullptr;
    uint64_t revision = 0;
    std::vector<PositionedGlyph> glyphs;
    bool seen = false;
};
struct TextCache {
    std::map<Entity, TextCacheEntry> entries;
};

// The interface's scale: physical pixels per logical pixel from a node's inverse factor; a zero or
// non-finite factor counts as 1.
float node_scale(float inverse_scale_factor);

// ExtractSchedule: the visible nodes of the default interface camera, sorted by stack.
void extract_ui_nodes(World& render_world);

}  // namespace engine::ui_draw

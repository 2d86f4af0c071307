// Extraction of the node interface: each visible node with a ComputedNode, its looks, image, text and
// material, from the main world into the draw items of the render world.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <variant>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/app/sub_app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/draw_items.hpp"

namespace engine::ui_draw {

float node_scale(float inverse_scale_factor) {
    if (!(inverse_scale_factor > 0) || !std::isfinite(inverse_scale_factor)) return 1;
    const float s = 1.0f / inverse_scale_factor;
    return std::isfinite(s) ? s : 1.0f;
}

// Corner radii in physical pixels (top left, top right, bottom right, bottom left), each within half
// the node's smaller side.
glm::vec4 corner_radii(const ComputedNode& node, const BorderRadius* radius) {
    if (!radius) return glm::vec4(0.0f);
    const float scale = node_scale(node.inverse_scale_factor), most = 0.5f * std::min(node.size.x, node.size.y);
    auto one = [&](float r) {
        const float px = r * scale;
        return std::isfinite(px) ? std::clamp(px, 0.0f, most) : 0.0f;
    };
    return {one(radius->top_left), one(radius->top_right), one(radius->bottom_right), one(radius->bottom_left)};
}

glm::vec4 border_widths(const ComputedNode& n) { return {n.border.left, n.border.top, n.border.right, n.border.bottom}; }

// Box shadows, the first lowest: the border box moved by the offset and grown by the spread, its
// corners grown by the spread too (square ones stay square), blurred with a deviation of half the
// blur radius. The quad reaches three deviations beyond the shape, where the shadow has faded out.
void extract_box_shadows(ExtractedUi& out, const Item& base, const ComputedNode& node, const BoxShadow& shadows) {
    const float scale = node_scale(node.inverse_scale_factor);
    for (const ShadowStyle& s : shadows.shadows) {
        const glm::vec2 offset = glm::vec2(s.x_offset, s.y_offset) * scale;
        const float spread = s.spread_radius * scale, blur = s.blur_radius * scale;
        if (!(s.colour.a > 0) || !std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(spread) || !std::isfinite(blur))
            continue;
        Look look;
        look.box = {node.position + offset - spread, node.position + node.size + offset + spread};
        const glm::vec2 size = look.box.size();
        if (!(size.x > 0) || !(size.y > 0)) continue;
        const float sigma = std::max(blur, 0.0f) * 0.5f, reach = 3.0f * sigma + 1.0f;
        look.flags = kLookShadow;
        look.params = {sigma, 0, 0, 0};
        Item it = base;
        it.kind = ItemKind::Look;
        it.layer = Layer::BoxShadow;
        it.rect = {look.box.min - reach, look.box.max + reach};
        it.colour = s.colour;
        it.border = glm::vec4(0.0f);
        const float most = 0.5f * std::min(size.x, size.y);
        for (int k = 0; k < 4; ++k) it.radius[k] = base.radius[k] > 0 ? std::clamp(base.radius[k] + spread, 0.0f, most) : 0.0f;
        it.look = uint32_t(out.looks.size());
        out.looks.push_back(look);
        out.items.push_back(it);
    }
}

// Stop positions as given (NaN where automatic) made whole: a missing first one at 0 and last one
// at `end`, none before an earlier one, and each run of automatic ones spread evenly between the
// positions around it.
void settle_stops(std::vector<float>& at, float end) {
    if (at.empty()) return;
    if (!std::isfinite(at.front())) at.front() = 0;
    if (!std::isfinite(at.back())) at.back() = end;
    float highest = at.front();
    for (float& p : at)
        if (std::isfinite(p)) highest = p = std::max(p, highest);
    for (size_t i = 1; i < at.size(); ++i) {
        if (std::isfinite(at[i])) continue;
        size_t j = i;
        while (!std::isfinite(at[j])) ++j;  // the last stop is finite
        const float from = at[i - 1], step = (at[j] - from) / float(j - i + 1);
        for (size_t k = i; k < j; ++k) at[k] = from + step * float(k - i + 1);
        i = j;
    }
}

// A convex polygon of the box cut by at most two lines: each cut adds at most one corner to the
// box's four, so it never needs the heap (segments are cut on every frame a gradient is drawn).
struct Polygon {
    std::array<glm::vec2, 8> corners;
    size_t count = 0;
    void push(glm::vec2 p) {
        if (count < corners.size()) corners[count++] = p;
    }
};

// The part of a convex polygon where a · p + c >= 0, by one cut of each edge.
Polygon keep_side(const Polygon& polygon, glm::vec2 a, float c) {
    Polygon kept;
    for (size_t i = 0; i < polygon.count; ++i) {
        const glm::vec2 p = polygon.corners[i], q = polygon.corners[(i + 1) % polygon.count];
        const float dp = glm::dot(a, p) + c, dq = glm::dot(a, q) + c;
        if (dp >= 0) kept.push(p);
        if ((dp >= 0) != (dq >= 0)) kept.push(p + (q - p) * (dp / (dp - dq)));
    }
    return kept;
}

// Where in the box a gradient segment paints (its look already carries the stops' positions and
// the first and last flags), as a rectangle a little larger than the region, kept within the box.
// Each segment is drawn over this rectangle instead of the whole box, so that a gradient of many
// stops shades each point about once rather than once per segment; the shader still decides every
// point, so the rectangle only needs to hold all the points the segment paints.
URect segment_rect(const Look& seg, const URect& box) {
    // Room for rounding: a point on a segment's edge lands in the rectangle whichever way it rounds.
    constexpr float kMargin = 2.0f;
    const bool first = (seg.flags & kLookFirst) != 0, last = (seg.flags & kLookLast) != 0;
    if (first && last) return box;
    const float from = seg.params.x, to = seg.params.y;
    const glm::vec2 centre = 0.5f * (box.min + box.max);
    Polygon region;
    for (glm::vec2 corner : {box.min, glm::vec2(box.max.x, box.min.y), box.max, glm::vec2(box.min.x, box.max.y)})
        region.push(corner);
    if ((seg.flags & kLookConic) != 0) {
        // Angles clockwise from the top around the gradient's centre, less the start, within one turn.
        const float lo = first ? 0.0f : from, hi = last ? glm::two_pi<float>() : to;
        if (!(hi - lo < glm::pi<float>() - 0.01f) || !(hi >= lo)) return box;  // a wide wedge is not convex
        const glm::vec2 apex = centre - seg.coord_offset;
        auto direction = [&](float angle) {
            const float turned = angle + seg.params.w;
            return glm::vec2(std::sin(turned), -std::cos(turned));
        };
        // A point at angle φ is past the direction at θ when the cross product (the distance to
        // that ray's line) is not negative, and before the one at θ' likewise.
        const glm::vec2 d0 = direction(lo), d1 = direction(hi);
        region = keep_side(region, {-d0.y, d0.x}, glm::dot(glm::vec2(d0.y, -d0.x), apex) + kMargin);
        region = keep_side(region, {d1.y, -d1.x}, glm::dot(glm::vec2(-d1.y, d1.x), apex) + kMargin);
    } else if ((seg.flags & kLookLinear) != 0) {
        // The position along the line: coord_linear's first row dotted with the point from the centre.
        const glm::vec2 along(seg.coord_linear[0][0], seg.coord_linear[1][0]);
        const float length = glm::length(along);
        if (!(length > 0)) return box;
        const float offset = seg.coord_offset.x - glm::dot(along, centre);
        if (!first) region = keep_side(region, along, offset - from + kMargin * length);
        if (!last) region = keep_side(region, -along, to - offset + kMargin * length);
    } else {
        return box;
    }
    if (region.count == 0) return box;  // nothing of the box: leave the shader to paint nothing
    URect r{region.corners[0], region.corners[0]};
    for (size_t i = 1; i < region.count; ++i) r.min = glm::min(r.min, region.corners[i]), r.max = glm::max(r.max, region.corners[i]);
    r.min = glm::max(r.min - kMargin, box.min);
    r.max = glm::min(r.max + kMargin, box.max);
    if (!std::isfinite(r.min.x) || !std::isfinite(r.min.y) || !std::isfinite(r.max.x) || !std::isfinite(r.max.y)) return box;
    return r;
}

// One look item per pair of neighbouring stops (one for a single stop), each over the part of the
// gradient's box where it paints.
template <class Stop>
void push_segments(ExtractedUi& out, const Item& base, Look look, const std::vector<Stop>& stops, const std::vector<float>& at) {
    Item it = base;
    it.kind = ItemKind::Look;
    it.layer = Layer::Gradient;
    const size_t segments = stops.size() > 1 ? stops.size() - 1 : 1;
    for (size_t i = 0; i < segments; ++i) {
        const size_t next = std::min(i + 1, stops.size() - 1);
        const float hint = std::isfinite(stops[i].hint) ? std::clamp(stops[i].hint, 1e-4f, 1.0f - 1e-4f) : 0.5f;
        Look seg = look;
        seg.flags |= (i == 0 ? kLookFirst : 0) | (i + 1 == segments ? kLookLast : 0);
        seg.colour_end = stops[next].colour;
        seg.params = {at[i], at[next], hint, look.params.w};
        it.colour = stops[i].colour;
        it.rect = segment_rect(seg, base.rect);
        it.look = uint32_t(out.looks.size());
        out.looks.push_back(seg);
        out.items.push_back(it);
    }
}

// Gradients, the first lowest, over the padding box (inside the border, as the background colour)
// with its inner corner radii.
void extract_gradients(ExtractedUi& out, const Item& base, const ComputedNode& node, const BackgroundGradient& gradients) {
    const float scale = node_scale(node.inverse_scale_factor);
    Item inner = base;
    inner.rect = {node.position + glm::vec2(node.border.left, node.border.top),
                  node.position + node.size - glm::vec2(node.border.right, node.border.bottom)};
    const glm::vec2 size = inner.rect.size();
    if (!(size.x > 0) || !(size.y > 0)) return;
    // The same inner radii as the node stages take inside a border.
    const glm::vec4 b = base.border;
    const glm::vec4 r = base.radius - glm::vec4(std::max(b.x, b.y), std::max(b.z, b.y), std::max(b.z, b.w), std::max(b.x, b.w));
    inner.radius = glm::clamp(r, glm::vec4(0.0f), glm::vec4(0.5f * std::min(size.x, size.y)));
    inner.border = glm::vec4(0.0f);
    for (const Gradient& gradient : gradients.gradients) {
        Look look;
        look.box = inner.rect;
        std::vector<float> at;
        if (const auto* linear = std::get_if<LinearGradient>(&gradient)) {
            if (linear->stops.empty() || !std::isfinite(linear->angle)) continue;
            const glm::vec2 dir(std::sin(linear->angle), -std::cos(linear->angle));
            const float length = std::abs(size.x * dir.x) + std::abs(size.y * dir.y);
            for (const ColorStop& stop : linear->stops) {
                float p = NAN;
                if (stop.position.kind == Val::Px) p = stop.position.v * scale;
                else if (stop.position.kind == Val::Percent) p = stop.position.v * 0.01f * length;
                at.push_back(std::isfinite(p) ? p : NAN);
            }
            settle_stops(at, length);
            look.flags = kLookLinear;
            look.coord_linear = glm::mat2(glm::vec2(dir.x, 0), glm::vec2(dir.y, 0));
            look.coord_offset = {0.5f * length, 0};
            push_segments(out, inner, look, linear->stops, at);
        } else if (const auto* conic = std::get_if<ConicGradient>(&gradient)) {
            const glm::vec2 centre = (conic->center - 0.5f) * size;
            if (conic->stops.empty() || !std::isfinite(conic->start) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) continue;
            for (const AngularColorStop& stop : conic->stops) at.push_back(stop.angle && std::isfinite(*stop.angle) ? *stop.angle : NAN);
            settle_stops(at, glm::two_pi<float>());
            look.flags = kLookConic;
            look.coord_offset = -centre;
            look.params.w = conic->start;
            push_segments(out, inner, look, conic->stops, at);
        }
    }
}

// Sliced and tiled images: the dividing lines of texture and node and the repeat counts. `texels` is
// the size of the source rectangle; one texel draws as one logical pixel (`scale` physical ones).
void slice_params(Item& it, const ImageMode& mode, glm::vec2 texels, float scale, glm::vec2 target) {
    const glm::vec2 image = texels * scale;
    // How often a slice of `image_extent` physical pixels drawn at `stretch` fits into the target;
    // bounded so that a vanishing stretch cannot overflow the repeat.
    auto repeats = [](float image_extent, float target_extent, float stretch) {
        const float tile = image_extent * stretch;
        return tile > 0 ? std::min(target_extent / tile, 65536.0f) : 1.0f;
    };
    if (mode.kind == ImageMode::Tiled) {
        const TiledMode& t = mode.tiled;
        const float rx = t.tile_x ? repeats(image.x, target.x, t.stretch_value) : 1.0f;
        const float ry = t.tile_y ? repeats(image.y, target.y, t.stretch_value) : 1.0f;
        it.texture_slices = it.target_slices = {0, 0, 1, 1};
        it.repeat = {rx, ry, rx, ry};
        return;
    }
    const TextureSlicer& s = mode.slicer;
    // Insets within the source: none below 0, and two facing ones never more than the side.
    auto insets = [](float a, float b, float side) {
        a = std::isfinite(a) ? std::max(a, 0.0f) : 0.0f;
        b = std::isfinite(b) ? std::max(b, 0.0f) : 0.0f;
        const float k = a + b > side ? side / (a + b) : 1.0f;
        return std::pair{a * k, b * k};
    };
    const auto [left, right] = insets(s.border.left, s.border.right, texels.x);
    const auto [top, bottom] = insets(s.border.top, s.border.bottom, texels.y);
    // Corners keep their size unless the node is too small for it (or max_corner_scale says less).
    const float most = std::isfinite(s.max_corner_scale) ? s.max_corner_scale : 1.0f;
    const float corner = std::min({target.x / image.x, target.y / image.y, most}) * scale;
    it.texture_slices = {left / texels.x, top / texels.y, 1 - right / texels.x, 1 - bottom / texels.y};
    it.target_slices = {left * corner / target.x, top * corner / target.y, 1 - right * corner / target.x, 1 - bottom * corner / target.y};
    const float image_w = image.x * (it.texture_slices.z - it.texture_slices.x), image_h = image.y * (it.texture_slices.w - it.texture_slices.y);
    const float target_w = target.x * (it.target_slices.z - it.target_slices.x), target_h = target.y * (it.target_slices.w - it.target_slices.y);
    auto sub = [&](const SliceScale& sc, float image_extent, float target_extent) {
        return sc.kind == SliceScale::Tile ? repeats(image_extent, target_extent, sc.stretch_value) : 1.0f;
    };
    it.repeat = {sub(s.sides_scale, image_w, target_w), sub(s.sides_scale, image_h, target_h), sub(s.center_scale, image_w, target_w),
                 sub(s.center_scale, image_h, target_h)};
}

void extract_image(ExtractedUi& out, const Item& base, const ComputedNode& node, const ImageNode& img, const Assets<Image>* images) {
    Item it = base;
    it.layer = Layer::Image;
    it.colour = img.colour;
    if (!img.image.valid()) {
        out.items.push_back(it);  // a plain quad of the colour
        return;
    }
    const Image* source = images ? images->get(img.image.id()) : nullptr;
    if (!source || source->desc.w == 0 || source->desc.h == 0) return;  // not loaded yet
    const glm::vec2 size(source->size());
    URect src = img.rect.value_or(URect{{0, 0}, size});
    src.min = glm::clamp(src.min, glm::vec2(0), size);
    src.max = glm::clamp(src.max, glm::vec2(0), size);
    if (src.size().x <= 0 || src.size().y <= 0) return;
    glm::vec4 uv(src.min / size, src.max / size);
    if (img.flip_x) std::swap(uv.x, uv.z);
    if (img.flip_y) std::swap(uv.y, uv.w);
    it.image = img.image.id();
    it.uv = uv;
    if (img.mode.kind == ImageMode::Sliced || img.mode.kind == ImageMode::Tiled) {
        it.kind = ItemKind::Slice;
        slice_params(it, img.mode, src.size(), node_scale(node.inverse_scale_factor), node.size);
    } else {
        it.flags = kTextured;
    }
    out.items.push_back(it);
}

void extract_border(ExtractedUi& out, const Item& base, const BorderColor& bc) {
    if (base.border == glm::vec4(0.0f)) return;
    Item it = base;
    it.layer = Layer::Border;
    if (bc.left == bc.right && bc.left == bc.top && bc.left == bc.bottom) {
        if (bc.left.a <= 0) return;
        it.colour = bc.left;
        it.flags = kBorderAll;
        out.items.push_back(it);
        return;
    }
    const std::pair<glm::vec4, uint32_t> sides[] = {
        {bc.left, kBorderLeft}, {bc.top, kBorderTop}, {bc.right, kBorderRight}, {bc.bottom, kBorderBottom}};
    for (const auto& [c, flag] : sides) {
        if (c.a <= 0) continue;
        it.colour = c;
        it.flags = flag;
        out.items.push_back(it);
    }
}

const std::vector<PositionedGlyph>& text_glyphs(TextCache& cache, Entity e, TextBackend& backend, uint64_t revision,
                                                 const Text& text, const TextFont& font, const TextLayout& layout, float scale,
                                                 glm::vec2 box) {
    TextCacheEntry& c = cache.entries[e];
    c.seen = true;
    if (c.backend != &backend || c.revision != revision || c.scale != scale || c.box != box || c.text != text ||
        c.font != font || c.layout != layout) {
        c.backend = &backend;
        c.revision = revision;
        c.text = text;
        c.font = font;
        c.layout = layout;
        c.scale = scale;
        c.box = box;
        c.glyphs = backend.layout(text, font, layout, scale, box);
    }
    return c.glyphs;
}

void extract_text(ExtractedUi& out, const Item& base, const ComputedNode& node, const std::vector<PositionedGlyph>& glyphs,
                  const TextShadow* shadow) {
    const URect content = node.content();
    Item it = base;
    it.flags = kTextured;
    it.radius = it.border = glm::vec4(0.0f);
    auto put = [&](Layer layer, glm::vec2 offset, const glm::vec4* colour) {
        for (const PositionedGlyph& g : glyphs) {
            if (!g.image.valid() || g.rect.size().x <= 0 || g.rect.size().y <= 0) continue;
            it.layer = layer;
            it.image = g.image.id();
            it.rect = {content.min + g.rect.min + offset, content.min + g.rect.max + offset};
            it.uv = {g.uv.min, g.uv.max};
            it.colour = colour ? *colour : g.colour;
            out.items.push_back(it);
        }
    };
    // The shadow is a copy of the glyphs drawn first, moved by its offset (logical pixels).
    if (shadow) put(Layer::Shadow, shadow->offset * node_scale(node.inverse_scale_factor), &shadow->colour);
    put(Layer::Text, glm::vec2(0.0f), nullptr);
}

// The entry of a node's transform among the frame's, none for an untransformed node (or one whose
// transform leaves it where it is, so that it draws exactly as without one).
uint32_t add_transform(ExtractedUi& out, const UiGlobalTransform* transform) {
    if (!transform || *transform == UiGlobalTransform{}) return kNoTransform;
    out.transforms.push_back(*transform);
    return uint32_t(out.transforms.size() - 1);
}

// The first active camera with the marker, as the layout takes it.
std::optional<Entity> default_ui_camera(World& main) {
    for (auto [e, cam] : main.query<Entity, const Camera&, With<IsDefaultUiCamera>>())
        if (cam.active) return e;
    return std::nullopt;
}

void extract_ui_nodes(World& rw) {
    auto* mw = rw.res<MainWorld>();
    auto* out = rw.res_mut_untracked<ExtractedUi>();
    auto* cache = rw.res_mut_untracked<TextCache>();
    if (!mw || !mw->world || !out || !cache) return;
    World& main = *mw->world;
    out->items.clear();
    out->materials.clear();
    out->looks.clear();
    out->transforms.clear();
    out->wants_looks = false;
    out->camera = default_ui_camera(main);
    for (auto& [e, c] : cache->entries) c.seen = false;
    if (out->camera) {
        const Assets<Image>* images = main.res<Assets<Image>>();
        const UiTextBackend* text_backend = main.res<UiTextBackend>();
        // Asked once a frame: every text laid out in this frame uses the same sheet.
        const uint64_t revision = text_backend && text_backend->backend ? text_backend->backend->revision() : 0;
        auto any = [](const auto* store) { return store && store->size() > 0; };
        out->wants_looks = any(main.typed_store<BoxShadow>()) || any(main.typed_store<BackgroundGradient>());
        for (auto [e, node, vis, bg, bc, radius, img, shadow, gradient, transform] :
             main.query<Entity, const ComputedNode&, Opt<const InheritedVisibility>, Opt<const BackgroundColor>, Opt<const BorderColor>,
                        Opt<const BorderRadius>, Opt<const ImageNode>, Opt<const BoxShadow>, Opt<const BackgroundGradient>,
                        Opt<const UiGlobalTransform>>()) {
            if ((vis && !vis->v) || !node.displayed || !(node.size.x > 0) || !(node.size.y > 0)) continue;
            Item base;
            base.stack = node.stack_index;
            base.rect = node.rect();
            base.clip = node.clip;
            base.border = border_widths(node);
            base.radius = corner_radii(node, radius);
            base.transform = add_transform(*out, transform);
            if (shadow) extract_box_shadows(*out, base, node, *shadow);
            if (bg && bg->colour.a > 0) {
                Item it = base;
                it.colour = bg->colour;
                out->items.push_back(it);
            }
            if (gradient) extract_gradients(*out, base, node, *gradient);
            if (img) extract_image(*out, base, node, *img, images);
            if (bc) extract_border(*out, base, *bc);
            const Text* text = main.get<Text>(e);
            if (text && text_backend && text_backend->backend) {
                const TextFont* font = main.get<TextFont>(e);
                const TextLayout* layout = main.get<TextLayout>(e);
                const float scale = node_scale(node.inverse_scale_factor);
                const auto& glyphs = text_glyphs(*cache, e, *text_backend->backend, revision, *text, font ? *font : TextFont{},
                                                 layout ? *layout : TextLayout{}, scale, node.content().size());
                extract_text(*out, base, node, glyphs, main.get<TextShadow>(e));
            }
        }
        if (auto* kinds = rw.res<MaterialKinds>())
            for (uint32_t k = 0; k < kinds->kinds.size(); ++k)
                if (kinds->kinds[k].extract) kinds->kinds[k].extract(main, rw, k);
    }
    std::erase_if(cache->entries, [](const auto& kv) { return !kv.second.seen; });
    std::stable_sort(out->items.begin(), out->items.end(),
                     [](const Item& a, const Item& b) { return std::tie(a.stack, a.layer) < std::tie(b.stack, b.layer); });
}

uint32_t register_material(World& rw, MaterialKind kind) {
    auto& kinds = rw.init_resource<MaterialKinds>();
    kinds.kinds.push_back(std::move(kind));
    return uint32_t(kinds.kinds.size() - 1);
}

void add_material_item(World& rw, uint32_t kind, const ComputedNode& node, const BorderRadius* radius, MaterialSnapshot snapshot,
                       const UiGlobalTransform* transform) {
    auto* out = rw.res_mut_untracked<ExtractedUi>();
    if (!out || !out->camera || !node.displayed || !(node.size.x > 0) || !(node.size.y > 0)) return;
    Item it;
    it.kind = ItemKind::Material;
    it.layer = Layer::Material;
    it.stack = node.stack_index;
    it.rect = node.rect();
    it.clip = node.clip;
    it.border = border_widths(node);
    it.radius = corner_radii(node, radius);
    it.material_kind = kind;
    it.transform = add_transform(*out, transform);
    it.material = uint32_t(out->materials.size());
    out->materials.push_back(std::move(snapshot));
    out->items.push_back(it);
}

}  // namespace engine::ui_draw

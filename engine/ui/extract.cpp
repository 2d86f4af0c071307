// Extraction of the node interface: each visible node with a ComputedNode, its looks, image, text and
// material, from the main world into the draw items of the render world.
#include <algorithm>
#include <cmath>
#include <tuple>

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

const std::vector<PositionedGlyph>& text_glyphs(TextCache& cache, Entity e, TextBackend& backend, const Text& text, const TextFont& font,
                                                 const TextLayout& layout, float scale, glm::vec2 box) {
    TextCacheEntry& c = cache.entries[e];
    c.seen = true;
    if (c.backend != &backend || c.scale != scale || c.box != box || c.text != text || c.font != font || c.layout != layout) {
        c.backend = &backend;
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
    out->camera = default_ui_camera(main);
    for (auto& [e, c] : cache->entries) c.seen = false;
    if (out->camera) {
        const Assets<Image>* images = main.res<Assets<Image>>();
        const UiTextBackend* text_backend = main.res<UiTextBackend>();
        for (auto [e, node, vis, bg, bc, radius, img] :
             main.query<Entity, const ComputedNode&, Opt<const InheritedVisibility>, Opt<const BackgroundColor>, Opt<const BorderColor>,
                        Opt<const BorderRadius>, Opt<const ImageNode>>()) {
            if ((vis && !vis->v) || !node.displayed || !(node.size.x > 0) || !(node.size.y > 0)) continue;
            Item base;
            base.stack = node.stack_index;
            base.rect = node.rect();
            base.clip = node.clip;
            base.border = border_widths(node);
            base.radius = corner_radii(node, radius);
            if (bg && bg->colour.a > 0) {
                Item it = base;
                it.colour = bg->colour;
                out->items.push_back(it);
            }
            if (img) extract_image(*out, base, node, *img, images);
            if (bc) extract_border(*out, base, *bc);
            const Text* text = main.get<Text>(e);
            if (text && text_backend && text_backend->backend) {
                const TextFont* font = main.get<TextFont>(e);
                const TextLayout* layout = main.get<TextLayout>(e);
                const float scale = node_scale(node.inverse_scale_factor);
                const auto& glyphs = text_glyphs(*cache, e, *text_backend->backend, *text, font ? *font : TextFont{},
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

void add_material_item(World& rw, uint32_t kind, const ComputedNode& node, const BorderRadius* radius, MaterialSnapshot snapshot) {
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
    it.material = uint32_t(out->materials.size());
    out->materials.push_back(std::move(snapshot));
    out->items.push_back(it);
}

}  // namespace engine::ui_draw

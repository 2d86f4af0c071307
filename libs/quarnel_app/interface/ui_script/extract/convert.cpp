// The entry conversion: each content kind becomes its quads (or its side output) here; the common
// steps (the screen rectangle, the clip, the pick report) come first for every entry.
#include "quarnel_app/interface/ui_script/extract/convert.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/interface/ui_script/extract/colour_select.hpp"
#include "quarnel_app/interface/ui_models/rig.hpp"
#include "quarnel_app/interface/ui_script/extract/diagnostics.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_app/render2d/ui_text/measurer.hpp"
#include "quarnel_app/game/vplates/border.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/tabard/tabard.hpp"

namespace quarnel_app::ui_script::extract {

namespace convert_detail {

namespace quad = types::quad;
using ui_pass::UiQuad;
using ui_pass::UiRect;
using Handle = engine::Handle<engine::Image>;
namespace text_layout = ui_text::layout;

// Texture coordinates this far outside [0, 1] mean the image repeats along that axis.
constexpr float kRepeatSlack = 0.001f;
// A single-line edit box lays its text out this wide, so it never wraps.
constexpr float kSingleLineReach = 100000;

// The entry's alpha scales only the fourth channel; red, green and blue pass through unmultiplied,
// so the result is a straight (not premultiplied) colour. A colour alpha of 0.5 under an entry
// alpha of 0.5 gives 0.25.
glm::vec4 rgba(const types::Rgba& c, float alpha) { return {c[0], c[1], c[2], c[3] * alpha}; }

// The pixel size of an image the store holds; none while it is still loading.
std::optional<std::pair<uint32_t, uint32_t>> loaded_size(const ConversionContext& context, const Handle& image) {
    // No image store reads the same as an image that is still loading. Callers then leave out the
    // step that needs the size and still draw.
    if (!context.images) return std::nullopt;
    const engine::Image* loaded = context.images->get(image);
    if (!loaded) return std::nullopt;
    const glm::uvec2 size = loaded->size();
    return std::pair{size.x, size.y};
}

// A float to a u32 pixel count: at least 1, NaN counting as 0 first.
uint32_t pixel_count(float value) {
    const float rounded = std::round(value);
    // Written as a negated comparison so that NaN, which fails every ordering test, lands here
    // too. 0.4 rounds to 0 and becomes 1, so a thin rectangle still asks for a real image size.
    if (!(rounded >= 1)) return 1;
    // This is the largest float below 2^32. Converting a float of 2^32 or more to uint32_t is
    // undefined, so large values and infinity are capped before the cast.
    if (rounded >= 4294967040.0f) return 4294967040u;
    return uint32_t(rounded);
}

// Fills what an entry's quads share: place, order and clip. Corners, colour and texture stay at
// UiQuad's defaults until the caller sets them, which suits the plain selection and caret quads.
UiQuad base_quad(const types::ExtractedQuad& entry, const UiRect& rect, const std::optional<UiRect>& clip) {
    UiQuad q;
    q.rect = rect;
    q.z = entry.z;
    q.clip = clip;
    return q;
}

// The name-plate border's resampler: crisp texels at the border's pixel size.
std::vector<uint8_t> sharp_border(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h, uint32_t to_w, uint32_t to_h) {
    // Has exactly the signature of BorderResample, so convert_texture can use its address when the
    // context brings no resampler of its own.
    return vplates::border::resample_sharp(pixels, w, h, to_w, to_h);
}

// Draws a portrait source (a booth's rendered image, premultiplied, or a texture path).
void push_portrait_source(const portrait::PortraitSource& source, ConversionContext& context, UiQuad q,
                          std::vector<UiQuad>& out) {
    // The caller hands over a finished quad by value; only the texture and its blend mode are
    // settled here. The premultiplied flag belongs to the booth's rendered image alone, as a
    // texture path loads an ordinary sprite.
    if (const auto* rendered = std::get_if<portrait::PortraitImage>(&source)) {
        q.texture = rendered->image;
        q.premultiplied = true;
    } else {
        if (!context.assets || !context.images) return;
        auto image = context.assets->sprite_texture(std::get<portrait::PortraitTexture>(source).path, *context.images);
        // With no image the quad is dropped. Pushing it would show an untextured rectangle in the
        // portrait's place.
        if (!image) return;
        q.texture = std::move(*image);
    }
    out.push_back(std::move(q));
}

const portrait::PortraitSource* find_portrait(const ConversionContext& context, const std::string& name) {
    // Null covers both a missing registry and a name without a portrait yet; both callers then
    // draw nothing. The result points into the registry's entry, it is not a copy.
    if (!context.booth.portraits) return nullptr;
    const auto it = context.booth.portraits->entries.find(name);
    return it == context.booth.portraits->entries.end() ? nullptr : &it->second;
}

void request_pane(ConversionContext& context, const std::string& name, const UiRect& rect) {
    // Records the pane's width over height, so 200 by 100 asks for 2. The height test keeps a flat
    // rectangle from dividing by zero, and a later request under the same name replaces the
    // earlier one.
    if (context.booth.panes && rect.height() > 0) context.booth.panes->requests[name] = rect.width() / rect.height();
}

void convert_texture(const types::ExtractedQuad& entry, const quad::Texture& tex, const UiRect& rect,
                     const std::optional<UiRect>& clip, ConversionContext& context, std::vector<UiQuad>& out) {
    if (tex.portrait_unit) {
        // The request comes before the lookup on purpose of order: if the lookup came first, its
        // early return would skip the request for as long as no portrait exists, and the booth
        // would not be told that one is wanted.
        request_pane(context, *tex.portrait_unit, rect);
        const portrait::PortraitSource* source = find_portrait(context, *tex.portrait_unit);
        if (!source) return;
        UiQuad q = base_quad(entry, rect, clip);
        q.uvs = uv_corners(tex.tex_coords);
        // A portrait is drawn with a white tint, so the texture's own colour has no effect on this
        // path; only the entry's alpha does.
        q.color = {1, 1, 1, entry.alpha};
        q.circular = tex.circular;
        push_portrait_source(*source, context, std::move(q), out);
        return;
    }
    // A region with neither a path nor a colour has nothing to show. Without this test it would
    // fall through to the white default below and paint a solid box.
    if (!tex.path && !tex.color) return;
    UiQuad q = base_quad(entry, rect, clip);
    q.uvs = uv_corners(tex.tex_coords);
    // White is the neutral tint, so an image without a colour keeps its own. The same field is the
    // whole fill when there is no image.
    q.color = rgba(tex.color.value_or(types::Rgba{1, 1, 1, 1}), entry.alpha);
    // A plain colour blends as its texture region says too: an additive one must not cover what is under it.
    q.additive = tex.additive;
    // Here the quad goes out untextured, in its colour alone. The code after this point may rely
    // on a path and both stores being present.
    if (!tex.path || !context.assets || !context.images) {
        out.push_back(std::move(q));
        return;
    }
    const std::string& path = *tex.path;
    quarnel_assets::WorldAssets& assets = *context.assets;
    std::optional<Handle> image;
    // The choice below is made by the first test that matches, so the order counts: the border
    // path is resampled even if the region is circular, and a circular texture is not checked for
    // repeating coordinates.
    if (path == kPlateBorderPath) {
        // The rectangle is in logical pixels and the resampled image must match physical ones,
        // hence the window scale: 120 logical pixels at a scale of 1.5 ask for an image 180 wide.
        const uint32_t w = pixel_count((rect.max_x - rect.min_x) * context.window_scale);
        const uint32_t h = pixel_count((rect.max_y - rect.min_y) * context.window_scale);
        if (quarnel_assets::trace::enabled_for("vpl"))
            quarnel_assets::trace::line(
                "vpl", fmt::format("paint=({:.1f},{:.1f})..({:.1f},{:.1f})", rect.min_x, rect.min_y, rect.max_x, rect.max_y));
        const BorderResample resample = context.border_resample ? context.border_resample : &sharp_border;
        image = assets.resampled_sprite(path, w, h, resample, *context.images);
    } else if (const std::optional<std::string> emblem = quarnel_ui::script::tabard::emblem_mask_path(path)) {
        image = assets.emblem_mask_texture(*emblem, *context.images);
    } else if (tex.circular) {
        image = assets.portrait_texture(path, *context.images);
    } else if (const TilingAxes axes = tiling_axes(q.uvs); axes.repeat_u || axes.repeat_v) {
        // The two axes are passed separately, so a strip that repeats along u can still keep its v
        // edges from wrapping.
        image = assets.sprite_texture_wrapped(path, axes.repeat_u, axes.repeat_v, *context.images);
    } else {
        image = assets.sprite_texture(path, *context.images);
    }
    // An image that could not be had drops the quad, unlike the untextured push above for a region
    // without a path.
    if (!image) return;
    // The clamp is measured in texels and needs the loaded size; until the image is there the quad
    // goes out unclamped. This must run before the next line moves the handle out of `image`.
    if (const auto size = loaded_size(context, *image)) q.uv_clamp = uv_clamp_for(q.uvs, size->first, size->second);
    q.texture = std::move(*image);
    q.rotation = -tex.rotation;
    q.desaturate = tex.desaturated;
    out.push_back(std::move(q));
}

void convert_backdrop(const types::ExtractedQuad& entry, const quad::Backdrop& piece, const UiRect& rect,
                      const std::optional<UiRect>& clip, ConversionContext& context, std::vector<UiQuad>& out) {
    if (!context.assets || !context.images) return;
    // A tiled piece asks for a differently prepared texture than a plain one, because its
    // coordinates may run past the image's edge and repeat.
    auto image = piece.tile ? context.assets->sprite_texture_tiled(piece.path, *context.images)
                            : context.assets->sprite_texture(piece.path, *context.images);
    if (!image) return;
    UiQuad q = base_quad(entry, rect, clip);
    quarnel_ui::script::backdrop::Quad uvs{};
    for (size_t i = 0; i < 4; ++i) uvs[i] = {piece.uvs[i][0], piece.uvs[i][1]};
    // Only tiled pieces are inset, and only once the image's size is known. While it loads, the
    // coordinates are used as they came, and the handle is still unmoved when its size is read
    // here.
    if (piece.tile)
        if (const auto size = loaded_size(context, *image))
            uvs = quarnel_ui::script::backdrop::inset_atlas_bleed(uvs, float(size->first), float(size->second));
    for (size_t i = 0; i < 4; ++i) q.uvs[i] = {uvs[i].x, uvs[i].y};
    q.texture = std::move(*image);
    q.color = rgba(piece.color, entry.alpha);
    out.push_back(std::move(q));
}

// The tile trace's line for a pane handed to the tile renderer, with the cell it holds (if any).
void trace_composite(const quad::ModelPane& pane, const TileRequest& request, const UiModelTiles& tiles) {
    // A lookup that only reads: a pane without a cell is printed as "None" and no entry is created
    // for it.
    const auto cell = tiles.cells.find(ui_models::tile_key(pane.handle));
    const std::string cell_text =
        cell == tiles.cells.end()
            ? std::string("None")
            : fmt::format("Some(Cell {{ origin: [{}, {}], size: [{}, {}] }})", cell->second.origin[0],
                          cell->second.origin[1], cell->second.size[0], cell->second.size[1]);
    engine::log::info(
        "tile-trace: composite {} pane {} FrameHandle {{ index: {}, generation: {} }} rect=({:.1f},{:.1f})-({:.1f},{:.1f}) "
        "size_px={}x{} z={} alpha={:.2f} cell={} atlas=({}, {})",
        request.file, pane.name ? *pane.name : std::string("<anonymous>"), pane.handle.index, pane.handle.generation,
        request.rect.min_x, request.rect.min_y, request.rect.max_x, request.rect.max_y, request.size_px[0],
        request.size_px[1], request.order_key, request.alpha, cell_text, tiles.width, tiles.height);
}

void convert_model_pane(const types::ExtractedQuad& entry, const quad::ModelPane& pane, const UiRect& rect,
                        const std::optional<UiRect>& clip, ConversionContext& context, std::vector<UiQuad>& out) {
    // A model file wins over the booth that the frame's name picks: a script that gives a booth's frame
    // a file wants that file shown. Nothing is drawn twice, as a frame holds a file or a unit, never both.
    if (pane.model) {
        // Without the tile bridge a pane with a model file draws nothing. It does not fall back to
        // the booth that its name might pick.
        if (!context.booth.tiles) return;
        UiModelTiles& tiles = *context.booth.tiles;
        // The floor of 0.01 keeps the pixel sizes and scales below from becoming zero, and fmax
        // also replaces a NaN scale by the floor.
        const float s = std::fmax(tiles.window_scale, 0.01f);
        const float L = context.pixel_scale;
        // The window's diagonal in units of its height. A 4:3 window gives sqrt(1 + 16/9) = 5/3,
        // which is also the value used when the height is not positive and the ratio cannot be
        // formed.
        const float D = context.height > 0 ? std::sqrt(1 + (context.width / context.height) * (context.width / context.height))
                                           : 1.6666667f;
        TileRequest request;
        request.file = *pane.model;
        request.texture = pane.icon;
        request.camera = pane.camera;
        request.fog = pane.fog;
        request.light = pane.light;
        // Sizes are physical pixels, each at least 1, while the request's rectangle stays in
        // logical pixels. Mixing the two would misplace or blur the tile on a scaled window.
        request.size_px = {pixel_count(rect.width() * s), pixel_count(rect.height() * s)};
        request.rect = rect;
        request.order_key = entry.z;
        request.clip = clip;
        request.facing = pane.facing;
        request.position = pane.position;
        // The camera's copy of the position carries the entry's scale; `position` above keeps the
        // script's raw values.
        for (size_t i = 0; i < 3; ++i) request.cam_position[i] = pane.position[i] * entry.scale;
        // The pane's own alpha is used here, not the entry's alpha that the other content kinds
        // multiply in.
        request.alpha = pane.own_alpha;
        // With s, L and both scales at 1 this is 1280 pixels per unit. The two factors below reach
        // the same 1280 on a 4:3 window, as 5/3 × 768 = 1280, and move away from it as the
        // window's shape changes.
        request.px_per_unit = s * L * pane.model_scale * 1280 * entry.scale;
        request.pos_px_per_unit = s * L * D * 768 * entry.scale;
        // The entry's scale and the model's scale are both left out here, so neither changes an
        // effect's pixels per unit.
        request.effect_px_per_unit = s * L * D * 768;
        // On a 4:3 window the first factor is about 1, leaving model scale times entry scale. A
        // wider window has a larger diagonal and so a smaller factor.
        request.cam_scale = (1.6666666f / D) * pane.model_scale * entry.scale;
        // The trace reads the request, so it has to come before the move below empties it.
        if (ui_models::trace_on()) trace_composite(pane, request, tiles);
        // Keyed by index and generation, so a frame that reuses an old index gets a request of its
        // own, while converting the same frame again replaces its request. No quad is appended for
        // this pane here.
        tiles.requests[{pane.handle.index, pane.handle.generation}] = std::move(request);
        return;
    }
    // A frame without a name, or whose name picks no booth, draws nothing. Otherwise the path is
    // that of a portrait unit: request first, then look up, then push if there is a source.
    if (const auto booth = pane.name ? portrait::model_pane_booth(*pane.name) : std::nullopt) {
        const std::string name(*booth);
        request_pane(context, name, rect);
        const portrait::PortraitSource* source = find_portrait(context, name);
        if (!source) return;
        UiQuad q = base_quad(entry, rect, clip);
        q.color = {1, 1, 1, entry.alpha};
        push_portrait_source(*source, context, std::move(q), out);
    }
}

quarnel_ui::justify::Horizontal horizontal_of(types::JustifyH h) {
    using quarnel_ui::justify::Horizontal;
    // Whatever is neither left nor right is centred.
    return h == types::JustifyH::Left ? Horizontal::Left : h == types::JustifyH::Right ? Horizontal::Right : Horizontal::Center;
}
quarnel_ui::justify::Vertical vertical_of(types::JustifyV v) {
    using quarnel_ui::justify::Vertical;
    return v == types::JustifyV::Top ? Vertical::Top : v == types::JustifyV::Bottom ? Vertical::Bottom : Vertical::Middle;
}

text_layout::Box box_of(const UiRect& r) { return {r.min_x, r.min_y, r.max_x, r.max_y}; }

std::optional<UiRect> intersect(const UiRect& a, const std::optional<UiRect>& b) {
    // No second rectangle means no limit, so the first comes back uncut.
    if (!b) return a;
    return UiRect{std::fmax(a.min_x, b->min_x), std::fmax(a.min_y, b->min_y), std::fmin(a.max_x, b->max_x),
                  std::fmin(a.max_y, b->max_y)};
}

// The clip is taken by value because it is widened or narrowed below for this text alone. Quads
// are appended in the order selection, shadow, glyphs, caret, all with the entry's z.
void convert_text(const types::ExtractedQuad& entry, const quad::Text& text, const UiRect& rect,
                  std::optional<UiRect> clip, ConversionContext& context, ConversionOutputs& out) {
    if (!context.atlas || !text.text) return;
    ui_text::engine::gpu::UiFontAtlas& atlas = *context.atlas;
    const float L = context.pixel_scale;
    // Text that belongs to a frame rather than a region is handled differently: its clip reaches
    // lower, its hyperlinks are collected, and it is not shortened with an ellipsis.
    const bool frame_text = std::holds_alternative<quarnel_ui::widget::FrameHandle>(entry.target);

    text_layout::FontSpec font;
    font.size = text_pixel_size(text, L, entry.scale);
    font.path = text.font;
    font.gradient = text.alpha_gradient;
    font.outline = text.outline;

    const PixelOffset shadow = text.shadow ? shadow_offset_px(*text.shadow, L, entry.scale) : PixelOffset{};
    // Lowers the clip's bottom edge by one pixel plus any downward shadow, so the last line is not
    // shaved off. A shadow 2 pixels down gives 3 pixels; an upward one still gives 1.
    if (frame_text && clip) clip->max_y += 1 + std::fmax(shadow.dy, 0.0f);

    // Copies, because an edit box may scroll the text and change its layout box, and a region's
    // text may be cut, while the entry itself stays as it is.
    std::string drawn = *text.text;
    UiRect layout_rect = rect;
    quarnel_ui::justify::Horizontal horizontal = horizontal_of(text.justify_h);
    const quarnel_ui::justify::Vertical vertical = vertical_of(text.justify_v);
    const quarnel_ui::script::editbox::EditBoxTextUi* editbox = nullptr;
    // Only the region that holds the focused edit box's text gets selection, scrolling and caret;
    // any other text leaves `editbox` null.
    if (context.editbox && entry.target == quarnel_ui::order::ZTarget{context.editbox->text_region}) editbox = context.editbox;
    text_layout::measure::LineOrigin origin;
    if (editbox) {
        // scroll_start is a byte offset. Limiting it to the text's size matters because substr
        // throws for a start past the end; a start at the end gives an empty line.
        if (!editbox->multi_line) drawn = drawn.substr(std::min(editbox->scroll_start, drawn.size()));
        {
            // Each guard lives in a block of its own, so it is released before this function takes
            // the next one or passes the atlas to the ellipsis helper.
            const auto guard = atlas.lock();
            // The origin is measured with the text's real justification and box, before both are
            // replaced below. Selection and caret are placed from it too, so they stay lined up
            // with the glyphs.
            origin = text_layout::measure::line_origin(*guard, drawn, box_of(rect), horizontal, vertical, font);
        }
        if (!editbox->multi_line) {
            // The layout box starts at the measured origin and is left-justified, so centred or
            // right-justified text keeps its place without being centred inside the very wide box.
            layout_rect = UiRect{origin.x, rect.min_y, origin.x + kSingleLineReach, rect.max_y};
            horizontal = quarnel_ui::justify::Horizontal::Left;
            // The wide layout box no longer bounds the text, so the clip is narrowed to the edit
            // box's own rectangle. Otherwise a long line would run out of it.
            clip = intersect(rect, clip);
        }
        const glm::vec4 highlight{editbox->selection_color[0], editbox->selection_color[1],
                                  editbox->selection_color[2], editbox->selection_color[3] * entry.alpha};
        for (const auto& span : editbox->selection_spans) {
            // Rows count from the first line: row 2 with a line height of 14 and an origin at 100
            // starts at 128. The span's x values are in interface units and take the pixel scale
            // below.
            const float top = float(span.row) * origin.line_height + origin.y;
            UiQuad q = base_quad(entry, UiRect{span.x0 * L + origin.x, top, span.x1 * L + origin.x, top + origin.line_height}, clip);
            q.color = highlight;
            out.quads.push_back(std::move(q));
        }
    } else if (!frame_text) {
        const auto* region = std::get_if<quarnel_ui::widget::RegionHandle>(&entry.target);
        if (region)
            if (auto cut = text_layout::measure::ellipsize_to_fit(atlas, *region, drawn, box_of(rect), font))
                drawn = std::move(*cut);
    }
    if (text_probe_enabled()) {
        std::optional<std::pair<float, float>> caret_ink;
        if (editbox) {
            const auto guard = atlas.lock();
            caret_ink = std::pair{editbox->caret_x * L, text_layout::measure::measure_text(*guard, drawn, false, 0, font).width};
        }
        engine::log::info("{}", text_probe_line({layout_rect, rect, text.font_height, *font.size, text.outline, text.font,
                                                 caret_ink, drawn}));
    }

    // The layout call is not given the clip, so it is stamped on the finished quads. Captured by
    // reference, it has the value left by the frame and edit box changes above; without a clip the
    // quads are left alone.
    const auto clipped = [&clip](std::vector<UiQuad>& quads) {
        if (clip)
            for (UiQuad& q : quads) q.clip = clip;
    };
    const types::Rgba colour = text.color.value_or(types::Rgba{1, 1, 1, 1});
    if (text.shadow) {
        // The shadow is the same text laid out in a box moved by whole pixels, with the same font
        // and justification, so it breaks into the same lines as the text over it.
        const UiRect moved{layout_rect.min_x + shadow.dx, layout_rect.min_y + shadow.dy, layout_rect.max_x + shadow.dx,
                           layout_rect.max_y + shadow.dy};
        const auto& sc = text.shadow->color;
        std::vector<UiQuad> shade;
        {
            const auto guard = atlas.lock();
            // The link collector is null in this pass. Links are gathered once, from the glyphs
            // proper, so a shadowed link does not yield a second span at the shifted place.
            shade = text_layout::layout_text_quads_inner(*guard, drawn, box_of(moved), {sc[0], sc[1], sc[2], colour[3] * entry.alpha},
                                                         horizontal, vertical, entry.z, font, text.world_seat, nullptr);
        }
        // The shadow fades with its text: its own alpha is not applied, only the text's and the entry's.
        for (UiQuad& q : shade) q.color = {sc[0], sc[1], sc[2], q.color.a};
        clipped(shade);
        for (UiQuad& q : shade) out.quads.push_back(std::move(q));
    }
    std::vector<text_layout::LinkSpan> links;
    std::vector<UiQuad> glyphs;
    {
        const auto guard = atlas.lock();
        glyphs = text_layout::layout_text_quads_inner(*guard, drawn, box_of(layout_rect),
                                                      {colour[0], colour[1], colour[2], colour[3] * entry.alpha}, horizontal,
                                                      vertical, entry.z, font, text.world_seat, frame_text ? &links : nullptr);
    }
    clipped(glyphs);
    if (text_probe_enabled())
        if (auto line = seat_probe_line(rect.min_y, glyphs, drawn)) engine::log::info("{}", *line);
    if (text.world_seat && quarnel_assets::trace::enabled_for("vpl"))
        if (auto line = world_seat_line(rect, glyphs, drawn)) quarnel_assets::trace::line("vpl", *line);
    for (UiQuad& q : glyphs) out.quads.push_back(std::move(q));
    if (frame_text) {
        const auto frame = std::get<quarnel_ui::widget::FrameHandle>(entry.target);
        const float H = context.height;
        // Link rectangles go back to interface units with y pointing up, the reverse of
        // screen_rect. With a height of 768 and 2 pixels per unit, a bottom edge at 100 becomes
        // (768 - 100) / 2 = 334.
        for (const text_layout::LinkSpan& span : links)
            out.links.push_back({frame,
                                 quarnel_ui::layout::Rect{(H - span.rect.bottom) / L, span.rect.left / L,
                                                          (H - span.rect.top) / L, span.rect.right / L},
                                 span.data, span.markup});
    }
    // A capture draws the caret whatever its blink, so the picture does not depend on the moment.
    // The caret is one logical pixel wide and as tall as its line.
    if (editbox && (editbox->caret_visible || context.capture)) {
        const float x = origin.x + editbox->caret_x * L;
        const float y = origin.y + float(editbox->caret_row) * origin.line_height;
        UiQuad q = base_quad(entry, UiRect{x, y, x + 1, y + origin.line_height}, clip);
        q.color = {1, 1, 1, entry.alpha};
        out.quads.push_back(std::move(q));
    }
}

}  // namespace convert_detail

void convert_entry(const types::ExtractedQuad& entry, ConversionContext& context, ConversionOutputs out) {
    using namespace convert_detail;
    if (!entry.rect) return;
    const UiRect rect = screen_rect(*entry.rect, context.pixel_scale, context.height);
    // Reported before the clip test below, so an entry that its clip hides completely can still be
    // found with the pick.
    report_ui_pick(entry, rect);
    // An inverted clip is an empty one (scroll frames that do not overlap): nothing of the entry
    // shows. Turned into window pixels its axes would be ordered again and it would clip nothing.
    if (entry.clip && (entry.clip->bottom > entry.clip->top || entry.clip->left > entry.clip->right) &&
        !std::holds_alternative<quad::Minimap>(entry.content))
        return;
    std::optional<UiRect> clip;
    // This must follow the test above: screen_rect puts each axis in order, after which an
    // inverted clip can no longer be told from a real one.
    if (entry.clip) clip = screen_rect(*entry.clip, context.pixel_scale, context.height);
    // Each content kind is matched at compile time. A kind without a branch, such as a plain
    // frame, compiles to nothing and produces no output.
    std::visit(
        [&](const auto& content) {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, quad::Minimap>) {
                // The minimap makes no quad, only its placement, and the clip is not passed on. If
                // several entries are minimaps, the last one converted stays.
                out.minimap = MinimapOutput{rect, entry.z, entry.alpha, content.zoom, content.inside_zoom};
            } else if constexpr (std::is_same_v<Kind, quad::ColorWheel> || std::is_same_v<Kind, quad::ColorValue>) {
                // This return leaves the visitor only, which ends the entry because nothing
                // follows the visit.
                if (!context.assets || !context.images) return;
                UiQuad q = base_quad(entry, rect, clip);
                if constexpr (std::is_same_v<Kind, quad::ColorWheel>) {
                    q.texture = context.assets->generated_sprite(std::string(colorselect::kWheelSprite),
                                                                 &colorselect::wheel_pixels, *context.images);
                    q.color = {1, 1, 1, entry.alpha};
                } else {
                    q.texture = context.assets->generated_sprite(std::string(colorselect::kRampSprite),
                                                                 &colorselect::ramp_pixels, *context.images);
                    // The ramp image is tinted with the hue and saturation at full value, so one
                    // generated image can serve every colour picked.
                    q.color = full_value_colour(content.hue, content.sat, entry.alpha);
                }
                out.quads.push_back(std::move(q));
            } else if constexpr (std::is_same_v<Kind, quad::Backdrop>) {
                convert_backdrop(entry, content, rect, clip, context, out.quads);
            } else if constexpr (std::is_same_v<Kind, quad::Texture>) {
                convert_texture(entry, content, rect, clip, context, out.quads);
            } else if constexpr (std::is_same_v<Kind, quad::ModelPane>) {
                convert_model_pane(entry, content, rect, clip, context, out.quads);
            } else if constexpr (std::is_same_v<Kind, quad::Text>) {
                convert_text(entry, content, rect, clip, context, out);
            }
        },
        entry.content);
}

ui_pass::UiRect screen_rect(const quarnel_ui::layout::Rect& rect, float pixel_scale, float height) {
    const float x0 = rect.left * pixel_scale, x1 = rect.right * pixel_scale;
    // Interface y grows upward and window y downward, so the top edge is taken from the height. At
    // scale 2 and height 768, top 100 and bottom 60 become 568 and 648.
    const float y0 = height - rect.top * pixel_scale, y1 = height - rect.bottom * pixel_scale;
    return {std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)};
}

ui_pass::UiCorners uv_corners(const std::optional<types::TexCoords>& coords) {
    if (!coords) return ui_pass::kUnitUvs;
    // Four explicit corners are passed on in their given order, which lets a script rotate or skew
    // the image. Edges are spread into corners below.
    if (const auto* corners = std::get_if<types::TexCoords::Corners>(&coords->value)) {
        ui_pass::UiCorners out{};
        for (size_t i = 0; i < 4; ++i) out[i] = {corners->points[i].x, corners->points[i].y};
        return out;
    }
    const auto& e = std::get<types::TexCoords::Rect>(coords->value);
    return {glm::vec2{e.left, e.top}, glm::vec2{e.right, e.top}, glm::vec2{e.right, e.bottom}, glm::vec2{e.left, e.bottom}};
}

TilingAxes tiling_axes(const ui_pass::UiCorners& uv) {
    using convert_detail::kRepeatSlack;
    // The slack absorbs rounding in script coordinates: 1.0005 still counts as the edge, while
    // 1.25 repeats.
    const auto outside = [](float c) { return c < -kRepeatSlack || c > 1 + kRepeatSlack; };
    TilingAxes axes;
    for (const glm::vec2& corner : uv) {
        axes.repeat_u = axes.repeat_u || outside(corner.x);
        axes.repeat_v = axes.repeat_v || outside(corner.y);
    }
    return axes;
}

std::optional<glm::vec4> uv_clamp_for(const ui_pass::UiCorners& uv, uint32_t width, uint32_t height) {
    using convert_detail::kRepeatSlack;
    // One axis: [min, max] to clamp to, or none to leave it free.
    const auto axis = [&uv](int which, uint32_t size) -> std::optional<std::pair<float, float>> {
        // An image 0 or 1 texels wide has no neighbouring texel to bleed in, and leaving early
        // also avoids dividing by zero below.
        if (size < 2) return std::nullopt;
        float lo = uv[0][which], hi = uv[0][which];
        for (const glm::vec2& corner : uv) {
            const float c = corner[which];
            // A repeating axis must stay free, as a clamp would stop the repetition. One corner
            // outside is enough.
            if (c < -kRepeatSlack || c > 1 + kRepeatSlack) return std::nullopt;
            lo = std::fmin(lo, c);
            hi = std::fmax(hi, c);
        }
        // The span covers the whole image, so there is no neighbouring area to keep out.
        if (lo <= kRepeatSlack && hi >= 1 - kRepeatSlack) return std::nullopt;
        const float h = 0.5f / float(size);
        // Insets by half a texel, so linear filtering reads nothing past the span. For 64 texels,
        // 0.25 to 0.5 becomes 0.2578125 to 0.4921875.
        if (hi - lo > 2 * h) return std::pair{lo + h, hi - h};
        // A span of one texel or less would turn inside out if inset from both sides, so it
        // collapses to its middle: 0.50 to 0.51 of 64 texels gives 0.505 for both ends.
        const float mid = (lo + hi) / 2;
        return std::pair{mid, mid};
    };
    const auto u = axis(0, width), v = axis(1, height);
    if (!u && !v) return std::nullopt;
    // A minimum above the maximum cannot come from a real span, so 1 and 0 mark an axis that is
    // left free while the other is clamped.
    const auto [u0, u1] = u.value_or(std::pair{1.0f, 0.0f});
    const auto [v0, v1] = v.value_or(std::pair{1.0f, 0.0f});
    return glm::vec4{u0, v0, u1, v1};
}

float text_pixel_size(const types::quad::Text& text, float pixel_scale, float scale) {
    // An explicit text height wins and is not capped; the cap applies to the font height alone. At
    // scales of 1, a text height of 40 stays 40 but a font height of 40 becomes 32.
    const float height = text.text_height ? *text.text_height
                         : text.font_height ? std::fmin(*text.font_height, ui_text::measurer::kMaxFontHeight)
                                            : ui_text::layout::kDefaultFontSize;
    return pixel_scale * scale * height;
}

PixelOffset shadow_offset_px(const types::FontShadow& shadow, float pixel_scale, float scale) {
    const auto whole = [](float v) {
        const float r = std::round(v);
        // A thin shadow must not vanish under its text: 0.3 rounds to 0 and becomes 1, and -0.3
        // becomes -1. An offset of exactly 0 stays 0.
        return r == 0 && v != 0 ? std::copysign(1.0f, v) : r;
    };
    // The y offset changes sign because the interface counts it upward: y = -1 at 2 pixels per
    // unit moves the shadow 2 pixels down.
    return {whole(shadow.x * pixel_scale * scale), whole(-shadow.y * pixel_scale * scale)};
}

glm::vec4 full_value_colour(float hue, float sat, float alpha) {
    // Without saturation the hue has no meaning, so white is returned before it is read.
    if (sat == 0) return {1, 1, 1, alpha};
    const double x = double(hue) * double(1.0f / 60.0f);
    // The sector as a whole number 0..5 (NaN and negatives count as 0).
    const double whole = std::trunc(x);
    // The range is tested before the cast, since converting NaN or an oversized value to int is
    // undefined. A hue of 360 stays in sector 5 with f near 1, which gives the same red as hue 0.
    const int k = whole >= 5 ? 5 : whole >= 1 ? int(whole) : 0;
    const double f = x - k;
    const double s = sat;
    // p is the lowest channel, q falls and t rises across the sector. Hue 90 at full saturation is
    // sector 1 with f = 0.5, so q = 0.5 and p = 0 give (0.5, 1, 0).
    const float p = float(1 - s), q = float(1 - s * f), t = float(1 - s * (1 - f));
    switch (k) {
        case 0: return {1, t, p, alpha};
        case 1: return {q, 1, p, alpha};
        case 2: return {p, 1, t, alpha};
        case 3: return {p, q, 1, alpha};
        case 4: return {t, p, 1, alpha};
        default: return {1, p, q, alpha};
    }
}

}  // namespace quarnel_app::ui_script::extract

/*
 * Turns the host's draw list into window-pixel quads and clipped text runs, then appends them to
 * the overlay lane. paint_extracted first ranks the items by draw key and then converts them in
 * list order, so its output vectors are not sorted and only the z values carry the draw order.
 * paint_extracted_scene drives it: the screen size has to be set and the layout resolved before
 * the list is extracted. Plain quads are appended first; texts become glyph quads afterwards,
 * while the font atlas is locked.
 */
#include "quarnel_app/ui_objects/painter_extract.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <variant>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/server.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/ui_text/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_objects {

namespace extracted_detail {

using quarnel_ui::layout::Rect;
namespace types = quarnel_ui::script::types;
namespace quad = quarnel_ui::script::types::quad;

// The interface's screen height, as the model-walking scene keeps it.
constexpr float kExtractedScreenHeight = 768;

// An empty or inverted clip (or one with a NaN edge) lets nothing through.
bool clip_shuts_out(const std::optional<Rect>& clip) {
    // The in-order test is negated instead of testing for reversed edges because a comparison with
    // NaN is false, so a NaN edge also shuts the clip. Touching edges shut it too: left 10 and
    // right 10 fail 10 < 10. An item without a clip is let through.
    return clip && !(clip->bottom < clip->top && clip->left < clip->right);
}

// Explicit corners are copied by index without reordering; a rectangle is unrolled as top left,
// top right, bottom right, bottom left. Any further alternative in the variant would make the
// std::get below throw.
ui_pass::UiCorners extract_uvs(const types::TexCoords& coords) {
    if (const auto* corners = std::get_if<types::TexCoords::Corners>(&coords.value)) {
        ui_pass::UiCorners out{};
        for (size_t i = 0; i < 4; ++i) out[i] = {corners->points[i].x, corners->points[i].y};
        return out;
    }
    const auto& r = std::get<types::TexCoords::Rect>(coords.value);
    return {glm::vec2{r.left, r.top}, glm::vec2{r.right, r.top}, glm::vec2{r.right, r.bottom},
            glm::vec2{r.left, r.bottom}};
}

// Values other than the two named on each axis fall through to the centre, so a new enumerator
// would be centred without a compile error.
quarnel_ui::justify::Justify extract_justify(types::JustifyH h, types::JustifyV v) {
    using quarnel_ui::justify::Horizontal;
    using quarnel_ui::justify::Vertical;
    const Horizontal horizontal = h == types::JustifyH::Left    ? Horizontal::Left
                                  : h == types::JustifyH::Right ? Horizontal::Right
                                                                : Horizontal::Center;
    const Vertical vertical = v == types::JustifyV::Top      ? Vertical::Top
                              : v == types::JustifyV::Bottom ? Vertical::Bottom
                                                             : Vertical::Middle;
    return {horizontal, vertical};
}

}  // namespace extracted_detail

ExtractedPainting paint_extracted(std::span<const quarnel_ui::script::types::ExtractedQuad> items,
                                  const quarnel_ui::layout::Rect& screen, const PaintView& view,
                                  const TextureLookup& textures, uint64_t first_z) {
    using namespace extracted_detail;
    ExtractedPainting out;
    // Rectangles and clips go through this one mapping, so they stay aligned; a screen without
    // width or height keeps a scale of 1 on that axis.
    const ScreenMapping map(screen, view);
    // The list comes in traversal order, but a message frame's lines (emitted with their frame) carry
    // a deeper key than the frame's background regions that follow them: quads are numbered by
    // their item's rank in ascending draw key, list order breaking ties.
    std::vector<size_t> ranked(items.size());
    std::iota(ranked.begin(), ranked.end(), size_t{0});
    std::ranges::stable_sort(ranked, [&](size_t a, size_t b) { return items[a].z < items[b].z; });
    std::vector<uint64_t> item_z(items.size());
    // Turns the sorted order back into a z per item: keys 5, 2, 5 rank the items 1, 0, 2, so with
    // first_z 0 they get z 2, 1, 3. Items skipped below still use up their number, which leaves
    // harmless gaps.
    for (size_t rank = 0; rank < ranked.size(); ++rank) item_z[ranked[rank]] = first_z + 1 + rank;
    for (size_t index = 0; index < items.size(); ++index) {
        const types::ExtractedQuad& item = items[index];
        const uint64_t z = item_z[index];
        if (!item.rect || clip_shuts_out(item.clip)) continue;
        std::optional<ui_pass::UiRect> clip;
        if (item.clip) clip = map.rect(*item.clip);
        if (const auto* tex = std::get_if<quad::Texture>(&item.content)) {
            if (!tex->path && !tex->color) continue;
            ui_pass::UiQuad q;
            // The lookup may be an empty function, and calling that would throw; the quad then
            // keeps no texture and shows its colour.
            if (tex->path && textures) q.texture = textures(*tex->path);
            // White leaves a texture's own colours unchanged when no tint is set. The item's alpha
            // multiplies the tint's: 0.5 and 0.5 give 0.25.
            const types::Rgba c = tex->color.value_or(types::Rgba{1, 1, 1, 1});
            q.color = glm::vec4{c[0], c[1], c[2], c[3] * item.alpha};
            q.rect = map.rect(*item.rect);
            if (tex->tex_coords) q.uvs = extract_uvs(*tex->tex_coords);
            q.clip = clip;
            q.rotation = tex->rotation;
            q.additive = tex->additive;
            q.circular = tex->circular;
            q.desaturate = tex->desaturated;
            q.z = z;
            out.quads.push_back(std::move(q));
        } else if (const auto* piece = std::get_if<quad::Backdrop>(&item.content)) {
            ui_pass::UiQuad q;
            if (textures) q.texture = textures(piece->path);
            q.color = glm::vec4{piece->color[0], piece->color[1], piece->color[2], piece->color[3] * item.alpha};
            q.rect = map.rect(*item.rect);
            for (size_t i = 0; i < 4; ++i) q.uvs[i] = {piece->uvs[i][0], piece->uvs[i][1]};
            q.clip = clip;
            q.z = z;
            out.quads.push_back(std::move(q));
        } else if (const auto* text = std::get_if<quad::Text>(&item.content)) {
            if (!text->text || text->text->empty()) continue;
            const types::Rgba c = text->color.value_or(types::Rgba{1, 1, 1, 1});
            PaintedText run;
            run.text = *text->text;
            run.box = map.rect(*item.rect);
            run.color = glm::vec4{c[0], c[1], c[2], c[3] * item.alpha};
            run.justify = extract_justify(text->justify_h, text->justify_v);
            // An explicit text height wins over the font's height, and 12 units stand in when both
            // are absent. The vertical scale turns units into pixels: 12 units at a scale of 1.5
            // give 18.
            run.size = text->text_height.value_or(text->font_height.value_or(12.0f)) * map.sy;
            run.z = z;
            out.texts.push_back(ClippedText{std::move(run), clip, text->font});
        }
    }
    return out;
}

void paint_extracted_scene(engine::ResMut<ui_pass::UiQuads> quads, engine::ResMut<ObjectScene> scene,
                           engine::Option<engine::ResMut<engine::AssetServer>> server,
                           engine::Option<engine::ResMut<ui_text::engine::gpu::UiFontAtlas>> atlas,
                           engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows) {
    using namespace extracted_detail;
    ObjectScene& s = scene.edit();
    if (!s.host || windows.count() != 1) return;
    const auto [window] = *windows.single();
    const glm::vec2 logical = window.logical();
    // Both sides are checked before the division by the height below.
    if (logical.x <= 0 || logical.y <= 0) return;
    // The height is fixed and the width follows the window's aspect, so a unit covers the same
    // number of pixels both ways: 1920 by 1080 gives about 1365.3 units across, at 1.40625 pixels
    // each.
    s.host->set_screen_size(kExtractedScreenHeight * logical.x / logical.y, kExtractedScreenHeight);
    s.host->resolve_and_measure();

    engine::AssetServer* assets = server ? &(*server).edit() : nullptr;
    const TextureLookup lookup = scene_textures(s, assets);
    const std::vector<types::ExtractedQuad> items = s.host->extract();
    Rect screen;
    {
        // The block ends the model access as soon as the screen rectangle has been copied out.
        const quarnel_ui::script::model::ModelMut model = s.host->model_mut();
        screen = model->screen;
    }
    ExtractedPainting painting = paint_extracted(items, screen, PaintView{logical.x, logical.y, s.kind_text_height}, lookup, 0);
    ui_pass::UiQuads& lanes = quads.edit();
    for (ui_pass::UiQuad& q : painting.quads) lanes.overlay.push_back(std::move(q));
    // The plain quads are already in the lane here, so a missing atlas costs only the texts.
    if (!atlas || painting.texts.empty()) return;
    auto text_engine = (*atlas).edit().lock();
    for (const ClippedText& clipped : painting.texts) {
        const PaintedText& t = clipped.text;
        ui_text::layout::FontSpec font;
        font.size = t.size;
        font.path = clipped.font;
        const ui_text::layout::Box box{t.box.min_x, t.box.min_y, t.box.max_x, t.box.max_y};
        auto glyphs = ui_text::layout::layout_text_quads(*text_engine, t.text, box, {t.color.r, t.color.g, t.color.b, t.color.a},
                                                         t.justify.horizontal, t.justify.vertical, t.z, font, false);
        for (ui_pass::UiQuad& q : glyphs) {
            // The layout call is not given the clip, so it is set on each glyph quad afterwards.
            if (clipped.clip) q.clip = clipped.clip;
            lanes.overlay.push_back(std::move(q));
        }
    }
}

}  // namespace quarnel_app::ui_objects

// The frame step of the draw extraction: the frame's own quad, then its backdrop pieces and, for
// the message widgets, the lines they show.
#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "quarnel_ui/script/backdrop.hpp"
#include "quarnel_ui/script/clip.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/extract/steps.hpp"
#include "quarnel_ui/script/measure/lines.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::extract_steps {

namespace {

// frame_step asks this besides checking for ModelState, so a frame that holds that state under a
// kind outside these four keeps its plain Frame quad and its unchanged key.
bool frame_step_is_model_kind(widget::FrameKind kind) {
    return kind == widget::FrameKind::Model || kind == widget::FrameKind::PlayerModel ||
           kind == widget::FrameKind::DressUpModel || kind == widget::FrameKind::TabardModel;
}

types::quad::ModelPane frame_step_model_pane(widget::FrameHandle handle, const widget::Frame& frame,
                                             const widget::kinds::ModelState& state) {
    types::quad::ModelPane pane;
    pane.handle = handle;
    pane.name = frame.name;
    pane.model = state.file;
    pane.facing = state.facing;
    pane.model_scale = state.model_scale;
    pane.position = state.position;
    pane.own_alpha = frame.alpha;
    pane.icon = state.texture;
    // A camera is passed on only when it is valid and not negative, so the cast to unsigned can't
    // turn -1 into a huge index; otherwise the field keeps its default.
    if (state.camera_valid && state.camera >= 0) pane.camera = uint32_t(state.camera);
    pane.light = state.light;
    if (state.fog.enabled) pane.fog = state.fog;
    return pane;
}

types::Rgba frame_step_rgba(const types::Color& c) { return {c.r, c.g, c.b, c.a}; }

// The horizontal justification of message lines: the frame's own bits when a script set them
// (RIGHT, else LEFT, else centred), else the frame font's.
types::JustifyH frame_step_line_justify(std::optional<uint32_t> own, uint8_t font_justify) {
    // A set value of 0 still counts as the script's choice: it gives Center and does not fall
    // through to the font. With both bits set, as in 5, Right wins because it is tested first.
    if (own) {
        if (*own & 4u) return types::JustifyH::Right;
        if (*own & 1u) return types::JustifyH::Left;
        return types::JustifyH::Center;
    }
    // The font counts differently from the script's bits: 2 is right, 0 is left and every other
    // value, 1 included, is centred.
    return font_justify == 2 ? types::JustifyH::Right
           : font_justify == 0 ? types::JustifyH::Left
                               : types::JustifyH::Center;
}

}  // namespace

// Pushes the frame's quad even when the handle finds no frame or the frame has no rectangle, in
// which case rect stays empty. Only a live frame with a rectangle goes on to emit_backdrop and
// emit_message_lines, so their quads follow its own in pass.out.
void frame_step(const Pass& pass, widget::FrameHandle handle, uint64_t key) {
    const model::Model& model = pass.model;
    const widget::Frame* frame = model.arena.frame(handle);
    types::ExtractedQuad quad;
    quad.target = handle;
    quad.alpha = frame ? frame->effective_alpha : 1.0f;
    quad.scale = frame ? frame->effective_scale : 1.0f;
    quad.clip = clip::effective_clip(model, pass.sources, handle.index, handle.generation);
    quad.content = types::quad::Frame{};
    quad.z = key;
    if (frame != nullptr) {
        if (const auto* minimap = std::get_if<widget::kinds::MinimapState>(&frame->state)) {
            quad.content = types::quad::Minimap{minimap->zoom[0], minimap->zoom[1]};
        } else if (const auto* state = std::get_if<widget::kinds::ModelState>(&frame->state);
                   state != nullptr && frame_step_is_model_kind(frame->kind)) {
            quad.content = frame_step_model_pane(handle, *frame, *state);
            // Or-ing the extra bits in can't make the key smaller. Only the pane's quad gets them;
            // the backdrop pieces below still take the plain key.
            quad.z = key | extract::model_pane_bits;
        }
    }
    std::optional<layout::Rect> rect;
    if (auto found = model.frame_rects.find(handle); found != model.frame_rects.end()) rect = found->second;
    quad.rect = rect;
    // These copies are taken before the quad is moved into pass.out, because its members must not
    // be relied on after the move.
    const float alpha = quad.alpha;
    const float scale = quad.scale;
    const std::optional<layout::Rect> clip = quad.clip;
    pass.out.push_back(std::move(quad));
    if (!rect || frame == nullptr) return;
    emit_backdrop(pass, handle, *rect, key, alpha, clip, scale);
    if (frame->kind == widget::FrameKind::MessageFrame || frame->kind == widget::FrameKind::ScrollingMessageFrame)
        emit_message_lines(pass, handle, *rect, key);
}

void emit_backdrop(const Pass& pass, widget::FrameHandle frame, const layout::Rect& rect, uint64_t key, float alpha,
                   const std::optional<layout::Rect>& clip, float scale) {
    const auto found = pass.model.backdrops.find(frame);
    if (found == pass.model.backdrops.end()) return;
    const backdrop::Backdrop& drop = found->second;
    for (const backdrop::BackdropPiece& piece : backdrop::pieces(rect, drop)) {
        const std::optional<std::string>& file = piece.background ? drop.bg_file : drop.edge_file;
        if (!file) continue;
        // Rect is ordered bottom, left, top, right, hence y before x. The box starts as a point at
        // the first corner and grows to enclose all four: corners (10,40), (10,20), (30,40) and
        // (30,20) give left 10, right 30, bottom 20, top 40.
        layout::Rect box{piece.corners[0].y, piece.corners[0].x, piece.corners[0].y, piece.corners[0].x};
        for (const backdrop::Vec2& corner : piece.corners) {
            box.left = std::min(box.left, corner.x);
            box.right = std::max(box.right, corner.x);
            box.bottom = std::min(box.bottom, corner.y);
            box.top = std::max(box.top, corner.y);
        }
        types::quad::Backdrop content;
        content.path = *file;
        content.color = frame_step_rgba(piece.background ? drop.bg_color : drop.border_color);
        for (size_t i = 0; i < 4; ++i) content.uvs[i] = {piece.tex_coords[i].x, piece.tex_coords[i].y};
        content.tile = piece.tile;
        pass.out.push_back(types::ExtractedQuad{frame, key, box, alpha, std::move(content), clip, scale});
    }
}

void emit_message_lines(const Pass& pass, widget::FrameHandle handle, const layout::Rect& rect, uint64_t key) {
    const model::Model& model = pass.model;
    const widget::Frame* frame = model.arena.frame(handle);
    if (frame == nullptr) return;
    const auto* plain = std::get_if<widget::kinds::MessageFrameState>(&frame->state);
    const auto* scrolling = std::get_if<widget::kinds::ScrollingMessageState>(&frame->state);
    if (plain == nullptr && scrolling == nullptr) return;
    const auto& lines = plain ? plain->lines : scrolling->lines;
    if (lines.empty()) return;

    const measure::MessageFrameFont font = measure::message_frame_font(model, handle);
    const float line_height = font.font_height.value_or(14.0f) * frame->effective_scale;
    const types::JustifyH justify_h = frame_step_line_justify(plain ? plain->justify : scrolling->justify, font.justify_h);
    // Written as negations so that NaN also ends the work here. A zero line height would leave
    // offset at 0 and pile every line on the same spot.
    if (!(line_height > 0) || !(rect.bottom < rect.top)) return;
    const std::optional<layout::Rect> frame_clip =
        clip::effective_clip(model, pass.sources, handle.index, handle.generation);
    const layout::Rect line_clip = frame_clip ? clip::intersect(rect, *frame_clip) : rect;
    const uint64_t z = key | extract::message_line_bits;

    // Scrolling frames start `offset` lines below the newest and always stack upwards.
    size_t start = lines.size() - 1;
    bool from_top = false;
    if (plain != nullptr) {
        from_top = plain->insert_mode == 0;
    } else {
        // The comparison keeps the unsigned subtraction from wrapping. With 10 lines, an offset of
        // 3 starts at index 6, and an offset of 10 or more starts at index 0.
        start = scrolling->offset >= lines.size() ? 0 : lines.size() - 1 - scrolling->offset;
    }
    const float height = rect.top - rect.bottom;
    float offset = 0;
    // Runs from start down to index 0. A line is taken while its near edge is inside the
    // rectangle, so the last one may overrun it and relies on line_clip. With a height of 50 and
    // lines of 14, the offsets 0, 14, 28 and 42 are used.
    for (size_t i = start + 1; i-- > 0 && offset < height;) {
        const widget::kinds::MessageLine& line = lines[i];
        const float space = float(std::max<uint16_t>(1, line.rows)) * line_height;
        if (line.alpha > 0) {
            layout::Rect box{0, rect.left, 0, rect.right};
            if (from_top) {
                box.top = rect.top - offset;
                box.bottom = box.top - space;
            } else {
                box.bottom = rect.bottom + offset;
                box.top = box.bottom + space;
            }
            types::quad::Text text;
            text.text = line.text;
            text.color = types::Rgba{float(line.r) / 255.0f, float(line.g) / 255.0f, float(line.b) / 255.0f, line.alpha};
            text.justify_h = justify_h;
            text.justify_v = types::JustifyV::Top;
            text.font = font.font_file;
            text.font_height = font.font_height;
            if (font.shadow)
                text.shadow = types::FontShadow{frame_step_rgba(font.shadow->color), font.shadow->x, font.shadow->y};
            text.outline = types::Outline::Value(std::min<uint8_t>(font.outline, 2));
            pass.out.push_back(types::ExtractedQuad{handle, z, box, frame->effective_alpha, std::move(text), line_clip,
                                                    frame->effective_scale});
        }
        // Added for a fully faded line too, so it leaves a gap and the lines after it keep their
        // places.
        offset += space;
    }
}

}  // namespace quarnel_ui::script::extract_steps

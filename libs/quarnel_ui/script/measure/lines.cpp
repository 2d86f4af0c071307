/*
 * Decides which lines of the visible message frames need measuring and stores how many rows each
 * takes. A line carries the key it was last measured under and is requested when the key computed
 * from its text and the frame's font, width and scale differs. A frame whose lines were all
 * current is stamped with its line revision and frame key, and later passes skip it while both
 * stay the same. Storing an answer raises the revision, so the frame is looked through once more
 * before it is stamped again.
 */
#include "quarnel_ui/script/measure/lines.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tick.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::measure {

namespace message_lines_detail {

bool is_message_kind(widget::FrameKind kind) {
    return kind == widget::FrameKind::MessageFrame || kind == widget::FrameKind::ScrollingMessageFrame;
}

// The lines and the line revision of a message frame's state; null for any other state.
struct LineStore {
    // Both pointers lead into the frame's own state and own nothing; they must be fetched again
    // once the record may have moved.
    std::deque<widget::kinds::MessageLine>* lines = nullptr;
    uint64_t* revision = nullptr;
};

LineStore line_store_of(widget::Frame& frame) {
    if (auto* plain = std::get_if<widget::kinds::MessageFrameState>(&frame.state)) return {&plain->lines, &plain->version};
    if (auto* scrolling = std::get_if<widget::kinds::ScrollingMessageState>(&frame.state))
        return {&scrolling->lines, &scrolling->version};
    return {};
}

// Shared by the frame key and the line key, so both react to the same inputs. The 1 or 0 before
// each optional keeps a missing value apart from a present one, and 0xFF, a byte that UTF-8 never
// contains, marks where the file name ends. Shadow and justification are left out: changing them
// does not cause a new measurement.
void hash_frame_inputs(types::SipHasher& h, const MessageFrameFont& font, float width, float scale) {
    h.write_u64(font.font_file ? 1 : 0);
    if (font.font_file) {
        h.write(*font.font_file);
        h.write_u8(0xFF);
    }
    h.write_u64(font.font_height ? 1 : 0);
    if (font.font_height) h.write_u32(std::bit_cast<uint32_t>(*font.font_height));
    h.write_u32(std::bit_cast<uint32_t>(width));
    h.write_u8(font.outline);
    h.write_u32(std::bit_cast<uint32_t>(scale));
}

}  // namespace message_lines_detail

MessageFrameFont message_frame_font(const model::Model& model, widget::FrameHandle frame) {
    MessageFrameFont font;
    const widget::Frame* record = model.arena.frame(frame);
    if (!record) return font;
    for (const widget::RegionHandle region : record->regions) {
        const widget::Region* text = model.arena.region(region);
        // The first live font string decides. If it has no data record the default font is
        // returned, and later regions are not tried.
        if (!text || text->kind != widget::region_kind::font_string) continue;
        const auto found = model.region_data.find(region);
        if (found == model.region_data.end()) return font;
        const types::RegionData& data = found->second;
        font.font_file = data.font;
        font.font_height = data.font_height;
        // A region without a drop shadow still holds a zeroed one; only a set shadow is drawn.
        if (data.has_shadow) font.shadow = data.shadow;
        font.outline = uint8_t(data.outline);
        // Coded as 0 for left, 2 for right and 1 for every other value.
        switch (data.justify.horizontal) {
            case justify::Horizontal::Right: font.justify_h = 2; break;
            case justify::Horizontal::Left: font.justify_h = 0; break;
            default: font.justify_h = 1; break;
        }
        return font;
    }
    return font;
}

uint32_t message_viewport_rows(const model::Model& model, widget::FrameHandle frame) {
    const auto rect = model.frame_rects.find(frame);
    if (rect == model.frame_rects.end()) return 0;
    const MessageFrameFont font = message_frame_font(model, frame);
    // Without a font height a row counts as 14 high. Heights below 1 are raised to 1, which also
    // keeps a zero out of the division.
    const float row_height = font.font_height ? std::max(*font.font_height, 1.0f) : 14.0f;
    // Only whole rows count: a frame 100 high with rows of 14 gives 7.14, so 7.
    const float rows = std::floor((rect->second.top - rect->second.bottom) / row_height);
    // Negative and not-a-number heights hold no rows; huge ones saturate.
    if (!(rows > 0)) return 0;
    // The limit is 2 to the 32nd, which a float holds exactly; converting a value that large to
    // uint32_t would be undefined behaviour.
    if (rows >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return uint32_t(rows);
}

uint64_t message_frame_key(const MessageFrameFont& font, float width, float scale) {
    types::SipHasher h;
    message_lines_detail::hash_frame_inputs(h, font, width, scale);
    return h.finish();
}

uint64_t message_line_key(std::string_view text, const MessageFrameFont& font, float width, float scale) {
    types::SipHasher h;
    h.write(text);
    // Ends the text, so that its last bytes cannot be taken for the start of the font inputs that
    // follow.
    h.write_u8(0xFF);
    message_lines_detail::hash_frame_inputs(h, font, width, scale);
    return h.finish();
}

std::vector<LineMeasureRequest> message_lines_needing_measure(model::Model& model) {
    using namespace message_lines_detail;
    ++model.message_measure_passes;
    // Copied out with their rectangles, so the loop that hands out ids and changes stamps does not
    // run over frame_rects itself.
    std::vector<std::pair<widget::FrameHandle, layout::Rect>> frames;
    for (const auto& [frame, rect] : model.frame_rects) {
        const widget::Frame* record = model.arena.frame(frame);
        if (record && is_message_kind(record->kind) && record->visible) frames.emplace_back(frame, rect);
    }

    // Destroyed frames leave no stamps behind.
    std::erase_if(model.message_measure_stamps, [&](const auto& entry) { return !model.arena.is_live(entry.first); });

    std::vector<LineMeasureRequest> requests;
    for (const auto& [frame, rect] : frames) {
        const float width = rect.right - rect.left;
        // Written as a negation so that a NaN width is skipped along with widths of 1 or less. No
        // stamp is set here, and a later usable width goes through the full check.
        if (!(width > 1.0f)) continue;
        widget::Frame* record = model.arena.frame_mut(frame);
        if (!record) continue;
        const LineStore store = line_store_of(*record);
        if (!store.lines) continue;
        const float scale = record->effective_scale;
        const MessageFrameFont font = message_frame_font(model, frame);
        const ids::ScriptId id = model.frame_id(frame);
        // Handing out an id leaves the arena as it was; the record is looked up again all the same.
        record = model.arena.frame_mut(frame);
        const LineStore lines = line_store_of(*record);
        const uint64_t revision = *lines.revision;
        const uint64_t frame_key = message_frame_key(font, width, scale);
        const auto clean = model.message_measure_stamps.find(frame);
        // Both halves must match: a raised revision alone, or a new font, width or scale alone,
        // sends the frame through the line loop again.
        if (clean != model.message_measure_stamps.end() && clean->second == std::pair{revision, frame_key}) continue;

        const size_t before = requests.size();
        // Counts each line, requested or not, because the answer finds its line by position: if
        // only the third of three lines is stale, its request carries index 2.
        uint32_t index = 0;
        for (const widget::kinds::MessageLine& line : *lines.lines) {
            const uint64_t key = message_line_key(line.text, font, width, scale);
            if (key != line.measure_key) {
                requests.push_back(LineMeasureRequest{line.text, font.font_file, font.font_height, key, id, index, width, scale,
                                                      font.outline});
            }
            ++index;
        }
        // No request was added for this frame, so all its lines are current. A frame without lines
        // is stamped too.
        if (requests.size() == before) {
            model.message_measure_stamps.insert_or_assign(frame, std::pair{revision, frame_key});
        } else {
            // Without a stamp the frame is looked through again on the next pass, so a request
            // that got no answer is made again.
            model.message_measure_stamps.erase(frame);
        }
    }
    return requests;
}

void set_message_line_rows(model::Model& model, std::span<const LineRows> rows) {
    using namespace message_lines_detail;
    for (const LineRows& row : rows) {
        // Looked up for each row, since the frame may have been destroyed after the request was
        // made.
        const std::optional<widget::FrameHandle> frame = model.frames_by_id.get(row.frame);
        if (!frame) continue;
        widget::Frame* record = model.arena.frame_mut(*frame);
        if (!record || !is_message_kind(record->kind)) continue;
        const LineStore store = line_store_of(*record);
        if (!store.lines) continue;
        *store.revision += 1;
        // The line may have been removed since the request. The revision has already been raised,
        // which only costs the frame another look.
        if (row.line_index >= store.lines->size()) continue;
        widget::kinds::MessageLine& line = (*store.lines)[row.line_index];
        // A line takes at least one row, even when the answer says 0.
        line.rows = std::max<uint16_t>(row.rows, 1);
        // If the lines have shifted since the request, this index names another line. The key
        // stored belongs to the measured text, so it does not match that line's own key and the
        // next pass requests it again.
        line.measure_key = row.line_key;
    }
}

// Only a function pointer is stored, so calling this again changes nothing.
void install_viewport_rows_step() { tick::tick_steps().message_viewport_rows = &message_viewport_rows; }

}  // namespace quarnel_ui::script::measure

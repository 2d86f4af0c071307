/*
 * Brings characters, keys, pastes and edit actions from the host to one edit box. Each entry point
 * first asks the router for the box, which may hand out the focus, then flushes that box so that
 * events of earlier changes come before the new edit. The edit itself runs as a short step on the
 * box's state; the text region is synced if the text changed, and handlers fire after the borrow
 * has ended. A handler may destroy the box at any point, so later steps look the handle up again
 * and do nothing when it is dead.
 */
#include "quarnel_ui/script/editbox/input.hpp"

#include <string>
#include <utility>
#include <variant>

#include "quarnel_ui/order.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/flush.hpp"
#include "quarnel_ui/script/editbox/seam.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/input.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::editbox {

namespace input_edit_detail {

using widget::kinds::editbox::kPendingCaretMoved;

bool is_live_editbox(const model::Model& model, widget::FrameHandle box) { return state_in(model, box) != nullptr; }

// The topmost visible edit box that focuses itself, walking the draw order from its end.
std::optional<widget::FrameHandle> topmost_auto_focus(model::Model& model) {
    const order::DrawOrder drawn = order::traversal(model.arena);
    if (!drawn) return std::nullopt;
    for (auto entry = drawn->rbegin(); entry != drawn->rend(); ++entry) {
        const auto* frame = std::get_if<widget::FrameHandle>(&entry->target);
        // The draw order also holds entries that are not frames; they cannot take the focus.
        if (frame == nullptr) continue;
        const EditBoxState* state = state_in(model, *frame);
        if (state != nullptr && state->auto_focus) return *frame;
    }
    return std::nullopt;
}

// Typed bars are literal bars, never the start of an escape.
std::string double_bars(std::string_view text) {
    // For example "a|b" becomes "a||b".
    std::string doubled;
    doubled.reserve(text.size());
    for (const char c : text) {
        doubled.push_back(c);
        if (c == '|') doubled.push_back('|');
    }
    return doubled;
}

// One byte above 0x1F is enough for the whole text to pass. The unsigned cast matters where char
// is signed: bytes of non-ASCII UTF-8 would otherwise be negative and count as control characters.
bool has_printable(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x1F) return true;
    return false;
}

// Changes only a to z, whatever the locale, so "Enter" matches "ENTER" and other bytes stay as
// they are.
std::string upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

void fire_with_text(lua_State* L, ids::ScriptId id, std::string_view handler, std::string_view text) {
    const std::array<types::ScriptValue, 1> args{types::ScriptValue(text)};
    if (Step fired = event::fire_widget_handler(L, id, handler, args); !fired)
        model::borrow_mut(L)->record_script_error(fired.error().message);
}

int direction_of(bool backward) { return backward ? 0 : 1; }

void run_move(lua_State* L, widget::FrameHandle box, const EditAction& step) {
    const int direction = direction_of(step.backward);
    switch (step.unit) {
        case EditUnit::Char:
            with_eb(L, box, [&](EditBoxState& s) { s.move_by_char(direction, step.extend); });
            return;
        case EditUnit::Word:
            with_eb(L, box, [&](EditBoxState& s) { s.move_by_word(direction, step.extend); });
            return;
        case EditUnit::LineEdge:
            with_eb(L, box, [&](EditBoxState& s) { s.move_to_line_edge(direction, step.extend); });
            return;
        case EditUnit::TextEdge:
            with_eb(L, box, [&](EditBoxState& s) { s.move_to_edge(direction, step.extend); });
            return;
        case EditUnit::Vertical: break;
    }
    // Only vertical moves get here; the result is empty when the box no longer exists.
    const auto multi_line = with_eb(L, box, [](EditBoxState& s) { return s.multi_line; });
    if (!multi_line) return;
    if (*multi_line) {
        // Rows come from the measured advances, so they must match the text first.
        (void)seam::advances_current(L, box);
        with_eb(L, box, [&](EditBoxState& s) { s.move_by_row(!step.backward, step.extend); });
        return;
    }
    // A single-line box steps through its history instead.
    const auto line = with_eb(L, box, [&](EditBoxState& s) { return s.history_step(step.backward); });
    // Going through set_text syncs the text region and fires "OnTextSet" for a recalled line, just
    // as for any other new text.
    if (line && *line) set_text(L, box, **line);
}

void run_delete(lua_State* L, widget::FrameHandle box, const EditAction& step) {
    const auto changed = with_eb(L, box, [&](EditBoxState& s) {
        switch (step.unit) {
            case EditUnit::Char: return s.delete_dir(direction_of(step.backward));
            case EditUnit::Word: return s.delete_to(s.word_boundary(direction_of(step.backward)));
            // The target is an end of the text: with 5 bytes of text it is 0 backward and 5
            // forward.
            case EditUnit::TextEdge: return s.delete_to(step.backward ? 0 : s.text.size());
            case EditUnit::LineEdge:
            case EditUnit::Vertical: return false;
        }
        return false;
    });
    if (changed && *changed) sync_text_region(L, box);
}

}  // namespace input_edit_detail

// The low byte is the operation, the next a flag, the third the unit; the top byte is ignored. The
// flag fills the second bool of a move but the first of a delete. So 0x0101 is a move with both
// bools true and unit 0.
std::optional<EditAction> decode_action(uint32_t wire) {
    const uint8_t operation = uint8_t(wire & 0xFFu);
    const bool flag = ((wire >> 8) & 0xFFu) != 0;
    const uint8_t unit = uint8_t((wire >> 16) & 0xFFu);
    // Tested before the unit, so a select-all is accepted with any unit byte: 0x00FF0003 decodes,
    // while 0x00FF0002 is refused.
    if (operation >= 3) return EditAction{EditAction::Kind::SelectAll, false, false, EditUnit::Char};
    if (unit > uint8_t(EditUnit::Vertical)) return std::nullopt;
    const EditUnit edit_unit = EditUnit(unit);
    if (operation == 2) return EditAction{EditAction::Kind::Delete, flag, false, edit_unit};
    return EditAction{EditAction::Kind::Move, operation == 1, flag, edit_unit};
}

// Returns the box that takes the input, or none so that the caller reports the input as not taken.
// A live focus record settles the matter; only without one is an auto-focus box looked for.
std::optional<widget::FrameHandle> route(lua_State* L) {
    std::optional<widget::FrameHandle> candidate;
    {
        auto m = model::borrow_mut(L);
        if (m->focus) {
            if (const widget::Frame* frame = m->arena.frame(*m->focus)) {
                // A hidden or foreign focus takes nothing but keeps its record.
                if (frame->visible && frame->kind == widget::FrameKind::EditBox) return m->focus;
                return std::nullopt;
            }
            m->focus.reset();  // stale: dropped without any event
        }
        candidate = input_edit_detail::topmost_auto_focus(*m);
    }
    if (!candidate) return std::nullopt;
    // Called outside the block above because it borrows the model itself and fires the focus
    // handlers.
    set_focus_handle(L, *candidate);
    return candidate;
}

bool char_input(lua_State* L, std::string_view text) {
    const std::optional<widget::FrameHandle> box = route(L);
    if (!box) return false;
    flush::flush(L, *box);
    // This one control character selects the text the same way as the select-all action, and is
    // tested before the filter below would swallow it.
    if (text == "\x01") {
        highlight_text(L, *box, 0, -1);
        return true;
    }
    // Text of control characters alone is taken but changes nothing, so the host does not offer it
    // elsewhere.
    if (!input_edit_detail::has_printable(text)) return true;
    insert(L, *box, input_edit_detail::double_bars(text), true);
    return true;
}

// Once a box is found the key counts as taken, even one without a branch here.
bool key_input(lua_State* L, std::string_view key) {
    const std::optional<widget::FrameHandle> box = route(L);
    if (!box) return false;
    // Taken before the flush: a handler it runs may destroy the box.
    const ids::ScriptId id = frame_id_of(L, *box);
    flush::flush(L, *box);
    const std::string name = input_edit_detail::upper_ascii(key);
    if (name == "TAB") {
        fire_script(L, id, "OnTabPressed");
    } else if (name == "ESCAPE") {
        fire_script(L, id, "OnEscapePressed");
    } else if (name == "ENTER") {
        // In a multi-line box ENTER inserts a line break as untyped text, so "OnChar" fires but
        // "OnEnterPressed" does not.
        const auto multi_line = with_eb(L, *box, [](EditBoxState& s) { return s.multi_line; });
        if (multi_line && *multi_line)
            insert(L, *box, "\n", false);
        else
            fire_script(L, id, "OnEnterPressed");
    }
    return true;
}

bool paste(lua_State* L, std::string_view text) {
    const std::optional<widget::FrameHandle> box = route(L);
    if (!box) return false;
    flush::flush(L, *box);
    // Pasted text goes in without doubled bars, unlike typed text, and does not pass through
    // insert, so no "OnChar" is fired from here.
    const auto changed = with_eb(L, *box, [&](EditBoxState& s) { return s.paste(text); });
    if (changed && *changed) sync_text_region(L, *box);
    return true;
}

// The box is settled before the flush and kept for the whole action, even if a handler moves the
// focus meanwhile.
bool action(lua_State* L, EditAction step) {
    const std::optional<widget::FrameHandle> box = route(L);
    if (!box) return false;
    flush::flush(L, *box);
    switch (step.kind) {
        case EditAction::Kind::Move: input_edit_detail::run_move(L, *box, step); break;
        case EditAction::Kind::Delete: input_edit_detail::run_delete(L, *box, step); break;
        case EditAction::Kind::SelectAll: highlight_text(L, *box, 0, -1); break;
    }
    return true;
}

bool action_wire(lua_State* L, uint32_t wire) {
    const std::optional<EditAction> step = decode_action(wire);
    // An action the host cannot mean is refused before it could move the focus.
    if (!step) return false;
    return action(L, *step);
}

void insert(lua_State* L, widget::FrameHandle box, std::string_view text, bool typed) {
    const auto result = with_eb(L, box, [&](EditBoxState& s) { return s.insert(text); });
    if (!result) return;
    // Changed and inserted are separate results: the region follows any change, while the
    // character events need text that really went in.
    if (result->changed) sync_text_region(L, box);
    if (!result->inserted) return;
    const ids::ScriptId id = frame_id_of(L, box);
    // The handler gets the text as passed in, so a typed bar arrives doubled.
    input_edit_detail::fire_with_text(L, id, "OnChar", text);
    if (!typed) return;
    // The count comes from the insert's own result, so handlers that edit the text do not alter
    // how often this fires.
    for (size_t i = 0; i < result->spaces; ++i) fire_script(L, id, "OnSpacePressed");
}

void set_text(lua_State* L, widget::FrameHandle box, std::string_view text) {
    const auto changed = with_eb(L, box, [&](EditBoxState& s) { return s.set_text(text); });
    // Stops when the box is gone or the state reports no change, so "OnTextSet" does not fire for
    // those calls.
    if (!changed || !*changed) return;
    sync_text_region(L, box);
    fire_script(L, frame_id_of(L, box), "OnTextSet");
}

void highlight_text(lua_State* L, widget::FrameHandle box, int64_t start, int64_t end) {
    with_eb(L, box, [&](EditBoxState& s) { s.highlight_text(start, end); });
}

void set_focus_handle(lua_State* L, widget::FrameHandle box) {
    std::optional<ids::ScriptId> lost;
    ids::ScriptId gained = 0;
    {
        auto m = model::borrow_mut(L);
        const widget::Frame* frame = m->arena.frame(box);
        if (frame == nullptr || !frame->visible || frame->kind != widget::FrameKind::EditBox) return;
        // Focusing the box that already holds the focus fires no events, which also ends the
        // recursion when a focus handler asks for the same box again.
        if (m->focus && *m->focus == box) return;
        // The record is switched before any handler runs, so the "OnEditFocusLost" handler already
        // finds the new box in focus.
        const std::optional<widget::FrameHandle> previous = std::exchange(m->focus, box);
        if (previous) {
            if (EditBoxState* old = state_in(*m, *previous)) {
                // Both boxes get the caret bit, so their next flush hides the caret in the old one
                // and shows it in the new one.
                old->pending |= input_edit_detail::kPendingCaretMoved;
                lost = m->frame_id(*previous);
            }
        }
        if (EditBoxState* state = state_in(*m, box)) {
            state->pending |= input_edit_detail::kPendingCaretMoved;
            state->end_history_browse();
        }
        gained = m->frame_id(box);
    }
    // Both ids were taken under the borrow, so the handlers can be fired without it, the loss
    // before the gain.
    if (lost) fire_script(L, *lost, "OnEditFocusLost");
    fire_script(L, gained, "OnEditFocusGained");
}

void clear_focus_handle(lua_State* L, widget::FrameHandle box) {
    std::optional<ids::ScriptId> lost;
    {
        auto m = model::borrow_mut(L);
        // A box that does not hold the focus changes nothing here, so hiding it leaves another
        // box's focus alone.
        if (!m->focus || *m->focus != box) return;
        m->focus.reset();
        if (EditBoxState* state = state_in(*m, box)) {
            state->pending |= input_edit_detail::kPendingCaretMoved;
            lost = m->frame_id(box);
        }
    }
    if (lost) fire_script(L, *lost, "OnEditFocusLost");
}

// Hiding gives up the focus; showing takes it only for an auto-focus box and only while no live
// frame is on record. A stale record does not stand in the way.
void visibility_focus(lua_State* L, widget::FrameHandle box, bool shown) {
    if (!shown) {
        clear_focus_handle(L, box);
        return;
    }
    {
        auto m = model::borrow(L);
        // A focus record naming a live frame holds the focus, even while that frame is hidden.
        if (m->focus && m->arena.frame(*m->focus) != nullptr) return;
        const EditBoxState* state = state_in(*m, box);
        if (state == nullptr || !state->auto_focus) return;
    }
    // The shared borrow has ended with the block, as this call needs an exclusive one.
    set_focus_handle(L, box);
}

// Gives the input module plain entry points that turn the host into its Lua state; the bool passed
// back tells whether an edit box took the input.
void fill_routes(input::Routes& routes) {
    routes.editbox_char_input = [](UiScript& host, std::string_view text) { return char_input(host.lua(), text); };
    routes.editbox_key_input = [](UiScript& host, std::string_view key) { return key_input(host.lua(), key); };
    routes.editbox_paste = [](UiScript& host, std::string_view text) { return paste(host.lua(), text); };
    routes.editbox_action = [](UiScript& host, uint32_t wire) { return action_wire(host.lua(), wire); };
}

}  // namespace quarnel_ui::script::editbox

/*
 * Turns the frame's clicks and key presses into selection changes, opened layers, state changes
 * and network requests. The gate in select_input lets act_on_frame run when no layer blocks it.
 * Most button clicks act at once, while requests to enter or leave are gathered in Asks and
 * settled after the keys are read, so the result does not depend on the order of the buttons.
 * Preview turning runs apart from this, in rotate_model, and shares no state with the rest.
 */
#include "quarnel_app/screens/char_select/input.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/screens/realm_select/plugin.hpp"

namespace quarnel_app::char_select::input {

namespace {

using engine::platform::KeyCode;
using Tag = screen::SelectAction::Tag;

constexpr std::string_view kDeleteSound = "gsCharacterSelectionDelCharacter";
// Also played when the addon list is opened.
constexpr std::string_view kCreateSound = "gsCharacterSelectionCreateNew";
constexpr std::string_view kRealmSound = "gsLoginChangeRealmOK";
constexpr std::string_view kExitSound = "gsCharacterSelectionExit";
constexpr std::string_view kEnterSound = "gsCharacterSelectionEnterWorld";

void play(SelectOutputs& out, std::string_view kit) { out.sounds.write(sound::glue::GlueSound{std::string(kit)}); }

// A confirming or cancelling key of an open layer never also acts on the screen below it.
bool modal_open(const SelectInputs& in, const SelectOutputs& out) {
    // The realm list and the glue dialog are optional resources; a missing one counts as closed.
    return out.deletion.get().open || out.addons.get().open || (out.realms && (*out.realms).get().is_open) ||
           (in.glue_dialog && (*in.glue_dialog)->kind.has_value());
}

// What the frame's clicks and keys ask besides what they do at once.
struct Asks {
    bool enter = false, back = false;
};

// Looks before calling edit(), so the roster is not opened for writing when nothing is pending.
void drop_pending(SelectOutputs& out) {
    if (out.roster.get().pending) out.roster.edit().pending.reset();
}

// A row beyond the current list is ignored and not remembered. The double click is tested before
// last_click is overwritten, since afterwards each click would match itself. The selection is
// assigned here and the entry follows later in act_on_frame, so a double click enters the row it
// hit.
void click_row(SelectOutputs& out, SelectMemo& memo, size_t row, double now, Asks& asks) {
    if (row >= out.roster.get().characters.size()) return;
    if (double_click(memo.last_click, row, now)) asks.enter = true;
    memo.last_click = RowClick{row, now};
    if (out.roster.get().selected != row) out.roster.edit().assign_selection(row);
}

// The pending entry is dropped even when there is no realm list to open, which lets enter_world
// accept a new request.
void change_realm(SelectInputs& in, SelectOutputs& out) {
    play(out, kRealmSound);
    drop_pending(out);
    if (out.realms) realm_select::open_over_char_select((*out.realms).edit(), in.realm_choice ? &**in.realm_choice : nullptr);
}

void act_on_click(SelectInputs& in, SelectOutputs& out, SelectMemo& memo, const screen::SelectAction& action, Asks& asks) {
    switch (action.tag) {
        case Tag::Row: click_row(out, memo, action.row, in.clock->elapsed_secs_f64(), asks); break;
        case Tag::EnterWorld: asks.enter = true; break;
        case Tag::Back: asks.back = true; break;
        case Tag::Delete:
            play(out, kDeleteSound);
            // Without a selected character the click still sounds, but the dialog stays untouched.
            if (out.roster.get().selected_character()) out.deletion.edit().open_for_selected(out.roster.get());
            break;
        case Tag::CreateNew:
            play(out, kCreateSound);
            out.next->set(ClientState::CharCreate);
            break;
        case Tag::ChangeRealm: change_realm(in, out); break;
        case Tag::AddOns:
            play(out, kCreateSound);
            addons::open_for_roster(out.addons.edit(), out.roster.get());
            break;
        default: break;  // the preview and the arrows are rotate_model's
    }
}

// Back to the login screen: the remembered credentials go, and the server is told without waiting.
void go_back(SelectInputs& in, SelectOutputs& out) {
    play(out, kExitSound);
    drop_pending(out);
    if (out.intent) {
        login::LoginIntent& intent = (*out.intent).edit();
        intent.credentials.reset();
        intent.resubmit_at.reset();
    }
    // The result is discarded: the change to Login below follows even when the send fails or no
    // channel exists.
    if (in.pick) (void)(*in.pick).bypass_change_detection().tx.try_send(net::CharRequest{net::CharRequest::Kind::Leave, 0, {}});
    out.next->set(ClientState::Login);
}

void move_selection(SelectInputs& in, SelectOutputs& out) {
    if (!in.input) return;
    const auto& keys = (*in.input)->keys;
    const bool previous = keys.just_pressed(KeyCode::ArrowUp) || keys.just_pressed(KeyCode::ArrowLeft);
    const bool next = keys.just_pressed(KeyCode::ArrowDown) || keys.just_pressed(KeyCode::ArrowRight);
    const Roster& r = out.roster.get();
    if (const std::optional<size_t> row = stepped_row(r.selected, r.characters.size(), previous, next))
        out.roster.edit().assign_selection(*row);
}

// A second request while a login is pending is ignored without sound.
void enter_world(SelectInputs& in, SelectOutputs& out) {
    const Roster& r = out.roster.get();
    const Character* c = r.selected_character();
    if (r.pending || !c) return;
    engine::log::info("char select: entering world as {}", c->name);
    play(out, kEnterSound);
    // Copied out first because c points into the roster, which send_pick receives for editing.
    const uint64_t guid = c->guid;
    send_pick(out.roster.edit(), in.pick ? &(*in.pick).bypass_change_detection() : nullptr, guid);
}

void act_on_frame(SelectInputs& in, SelectOutputs& out, SelectMemo& memo) {
    Asks asks;
    if (in.clicks && !(*in.clicks)->entities.empty()) {
        for (auto [e, action] : in.buttons)
            if ((*in.clicks)->hit(e)) act_on_click(in, out, memo, action, asks);
    }
    if (in.input) {
        const auto& keys = (*in.input)->keys;
        asks.enter = asks.enter || keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter);
        asks.back = asks.back || keys.just_pressed(KeyCode::Escape);
    }
    // Leaving wins over everything else of the frame: a login sent after the leave would take the
    // client into the world from the login screen.
    if (asks.back) {
        go_back(in, out);
        return;
    }
    // Arrows go before the entry, so Down and Enter in the same frame enter the newly selected
    // row.
    move_selection(in, out);
    if (asks.enter) enter_world(in, out);
}

}  // namespace

// Adding count before taking 1 keeps the unsigned value from wrapping below zero: with 3 rows,
// previous from row 0 gives (0 + 3 - 1) % 3 = 2, and next from row 2 gives 3 % 3 = 0. A selection
// past the end is treated like a missing one, so next then gives row 1.
std::optional<size_t> stepped_row(std::optional<size_t> selected, size_t count, bool previous, bool next) {
    if (count < 2 || (!previous && !next)) return std::nullopt;
    const size_t current = selected && *selected < count ? *selected : 0;
    return previous ? (current + count - 1) % count : (current + 1) % count;
}

// The limit itself is excluded: clicks on row 2 at 10.0 and 10.3 seconds pair up, a second one at
// 10.5 does not.
bool double_click(const std::optional<RowClick>& last, size_t row, double now) {
    return last && last->row == row && now - last->at < kDoubleClickSeconds;
}

void select_input(SelectInputs in, SelectOutputs out, engine::Local<SelectMemo> memo) {
    // The realm list's keys run ahead of this input in the frame, so the Enter or Escape that has
    // just closed it is still down here: the list counts as open on the frame it closed.
    const bool realms_were_open = memo->realms_open;
    if (!modal_open(in, out) && !realms_were_open) act_on_frame(in, out, *memo);
    // Stored after the actions, so a list opened by this frame's click is recorded too. If Enter
    // closes the list in frame 8, the value from frame 7 blocks that frame, false is stored here,
    // and frame 9 acts again.
    memo->realms_open = out.realms && (*out.realms).get().is_open;
}

void rotate_model(engine::Query<const screen::SelectAction&, const engine::Interaction&> buttons,
                  engine::Option<engine::Res<engine::platform::InputState>> input, engine::Res<engine::FrameTime> clock,
                  glue::PrimaryWindows windows, engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview) {
    if (!preview) return;
    // Null unless there is exactly one primary window; drag_yaw receives it as it is.
    const engine::platform::Window* primary = windows.count() == 1 ? &std::get<0>(*windows.single()) : nullptr;
    const float dx = input ? (*input)->motion.delta.x : 0.0f;
    const float dt = clock->delta_secs();
    float turn = 0;
    for (auto [action, interaction] : buttons) {
        if (interaction != engine::Interaction::Pressed) continue;
        switch (action.tag) {
            // Scaled by the frame time so the speed does not depend on the frame rate: half a
            // second held turns about 1.05 radians.
            case Tag::RotateLeft: turn += -kRotateSpeed * dt; break;
            case Tag::RotateRight: turn += kRotateSpeed * dt; break;
            case Tag::ModelDrag:
                // Not scaled by dt, because the mouse delta is already the movement of this frame.
                if (dx != 0) turn += glue::drag_yaw(dx, primary);
                break;
            default: break;
        }
    }
    // Left and right held together cancel to zero, and the preview is then not edited.
    if (turn != 0) (*preview).edit().yaw += turn;
}

}  // namespace quarnel_app::char_select::input

/*
 * Turns the mouse, wheel and key input of the realm-list dialog into changes of the shared Realms
 * model, requests to the session and glue sounds. The two systems, clicks and keys, gather a
 * frame's input and pass it to act_on_clicks and act_on_keys, which work on plain arguments and
 * call the smaller steps. Those steps append their sounds to a list, and the systems write it out
 * as messages once the step is done. Between frames, the last row click and the wheel's leftover
 * fraction live in system locals.
 */
#include "quarnel_app/screens/realm_select/input.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quarnel_app/game/bindings/dispatch.hpp"

namespace quarnel_app::realm_select::input {

using engine::platform::KeyCode;
using engine::platform::MouseWheel;

namespace {

// The first realm of the list with exactly this name.
const quarnel_protocol::RealmInfo* realm_exactly_named(const Realms& realms, std::string_view name) {
    for (const auto& r : realms.realms)
        if (r.name == name) return &r;
    return nullptr;
}

// Scrolls by the least amount that shows the row: one above the window becomes its first row, one
// below becomes its last. If ten rows were visible, position 12 with scroll 0 would give 12 - 9 =
// 3.
void scroll_into_view(Realms& realms, size_t position, size_t row_count) {
    if (position < realms.scroll) {
        realms.scroll = position;
    } else if (position >= realms.scroll + kVisibleRows) {
        const size_t limit = row_count > kVisibleRows ? row_count - kVisibleRows : 0;
        realms.scroll = std::min(limit, position - (kVisibleRows - 1));
    }
}

// Positive notches mean up and so lower the scroll. The sum is done in signed numbers because
// scroll 1 minus 3 notches has to reach the clamp as -2, not as a huge unsigned value.
void scroll_by_notches(Realms& realms, int64_t notches, size_t row_count) {
    const int64_t limit = row_count > kVisibleRows ? int64_t(row_count - kVisibleRows) : 0;
    realms.scroll = size_t(std::clamp(int64_t(realms.scroll) - notches, int64_t(0), limit));
}

// What the fields a key can change hold, to tell whether a frame's keys changed anything.
struct KeyedFields {
    size_t scroll;
    std::optional<std::string> highlight, chosen;
    std::optional<size_t> remembered_category;
    bool is_open;
    bool operator==(const KeyedFields&) const = default;
};
KeyedFields keyed_fields(const Realms& r) { return {r.scroll, r.highlight, r.chosen, r.remembered_category, r.is_open}; }

}  // namespace

bool try_enter(Realms& realms, const net::RealmChoice* sender, GlueSounds& sounds) {
    if (!realms.highlight) return false;
    const auto* realm = realm_exactly_named(realms, *realms.highlight);
    // A missing realm or one that is down leaves the dialog open, with no sound and nothing sent.
    if (!realm || (realm->flags & kRealmDown)) return false;
    sounds.push_back({std::string(kConfirmSound)});
    realms.is_open = false;
    realms.cancelled = false;
    realms.remembered_category = realms.shown_bucket(realms.buckets());
    // Copied because realm points into the list inside realms, which enter receives as a whole.
    const std::string name = realm->name;
    realms.enter(sender, name);
    return true;
}

void dismiss(Realms& realms, bool with_sound, const net::RealmChoice* sender, GlueSounds& sounds) {
    if (with_sound) sounds.push_back({std::string(kCancelSound)});
    realms.is_open = false;
    realms.cancelled = true;
    send_realm_request(sender, net::RealmRequest{net::RealmRequest::Kind::Cancel, {}});
}

void sort_by(Realms& realms, SortColumn column) {
    auto& sort = realms.sort;
    if (sort[0].column == column) {
        sort[0].descending = !sort[0].descending;
        return;
    }
    // Rotating the range up to the chosen key keeps the others in their relative order: with keys
    // A, B, C, D, choosing C gives C, A, B, D.
    const auto at = std::find_if(sort.begin(), sort.end(), [column](const SortKey& k) { return k.column == column; });
    if (at == sort.end()) return;
    std::rotate(sort.begin(), at, at + 1);
}

void choose_tab(Realms& realms, size_t tab) {
    // With no tab chosen yet, tab 1 counts as the current one, so a click on it does nothing.
    if (tab == realms.tab.value_or(1)) return;
    realms.tab = tab;
    realms.refresh_timer = kRefreshSeconds;
    realms.highlight_current();
    // Comes after the tab change, because the new tab may have fewer rows than the old scroll
    // position needs.
    realms.scroll = std::min(realms.scroll, realms.scroll_limit());
}

void step_highlight(Realms& realms, bool up) {
    const auto rows = realms.rows();
    if (rows.empty()) return;
    // Without a highlight, or with one that is not among the shown rows, the step counts from row
    // 0: up goes to the last row, down to row 1 if there is one.
    size_t position = 0;
    if (realms.highlight)
        for (size_t i = 0; i < rows.size(); ++i)
            if (realms.realms[rows[i]].name == *realms.highlight) {
                position = i;
                break;
            }
    const size_t n = rows.size();
    // Adding n before subtracting keeps the unsigned value from wrapping below zero: with 5 rows,
    // up from row 0 gives (0 + 5 - 1) % 5 = 4.
    const size_t next = up ? (position + n - 1) % n : (position + 1) % n;
    realms.highlight = realms.realms[rows[next]].name;
    scroll_into_view(realms, next, n);
}

// Slow pixel scrolling adds up over messages and frames: two messages of 75 pixels from an empty
// carry give 0.75, which is no whole notch, then 1.5, which yields one notch and leaves 0.5 in the
// carry.
int64_t wheel_notches(std::span<const MouseWheel> wheels, bindings::WheelNotches& carry) {
    int64_t sum = 0;
    for (const MouseWheel& w : wheels) {
        float amount = w.unit == engine::platform::ScrollUnit::Pixel ? w.y / kWheelPixelsPerNotch : w.y;
        // A zero would otherwise pass as positive and clear a negative carry, and an infinity or
        // NaN would spoil the carry for later messages.
        if (amount == 0.0f || !std::isfinite(amount)) continue;
        if (carry.fraction != 0.0f && std::signbit(carry.fraction) != std::signbit(amount)) carry.fraction = 0.0f;
        amount += carry.fraction;
        const float whole = std::trunc(amount);
        carry.fraction = amount - whole;
        // A flood of notches saturates instead of overflowing; no list is that long anyway.
        constexpr double kMost = std::numeric_limits<int32_t>::max();
        sum += int64_t(std::clamp(double(whole), -kMost, kMost));
    }
    return sum;
}

// Confirm and dismissal are only noted in the loop and carried out after it, so a row click and OK
// in the same frame confirm the row that was just highlighted.
void act_on_clicks(Realms& realms, std::span<const RealmAction> clicked, float now, LastRealmClick& last,
                   const net::RealmChoice* sender, GlueSounds& sounds) {
    bool confirm = false, dismissal = false, cancel_sound = false;
    for (const RealmAction& action : clicked) {
        switch (action.kind) {
            case RealmAction::Row: {
                // Fetched anew for each row click, since a sort or tab action earlier in the same
                // batch can change the rows.
                const auto rows = realms.rows();
                // Slots count from the top of the visible window: slot 2 at scroll 3 is row 5. A
                // click on a slot past the last row is ignored.
                if (realms.scroll + action.slot >= rows.size()) break;
                const std::string name = realms.realms[rows[realms.scroll + action.slot]].name;
                // Using the list puts off the next automatic refresh by a full interval.
                realms.refresh_timer = kRefreshSeconds;
                // Clicks are matched by realm name, not by slot, so a scroll or sort between them
                // cannot pair two different realms. Clicks at 10.0 and 10.3 seconds confirm; at
                // 10.0 and 10.5 the second only starts a new pair.
                if (last.click && last.click->first == name && now - last.click->second < kDoubleClickSeconds)
                    confirm = true;
                last.click = std::pair{name, now};
                realms.highlight = name;
                break;
            }
            case RealmAction::Ok: confirm = true; break;
            case RealmAction::Cancel:
                dismissal = true;
                cancel_sound = true;
                break;
            case RealmAction::Close: dismissal = true; break;
            case RealmAction::Sort: sort_by(realms, action.column); break;
            case RealmAction::Tab: choose_tab(realms, action.tab); break;
        }
    }
    if (confirm) (void)try_enter(realms, sender, sounds);
    if (dismissal) dismiss(realms, cancel_sound, sender, sounds);
}

RealmKeys realm_keys(const engine::platform::ButtonInput<KeyCode>& keys) {
    return {keys.just_pressed(KeyCode::Escape), keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter),
            keys.just_pressed(KeyCode::ArrowUp), keys.just_pressed(KeyCode::ArrowDown)};
}

void act_on_keys(Realms& realms, RealmKeys keys, std::span<const MouseWheel> wheels, bindings::WheelNotches& carry,
                 const net::RealmChoice* sender, GlueSounds& sounds) {
    // Escape wins over Enter, and either one drops the frame's arrows and wheel movement.
    if (keys.escape) {
        dismiss(realms, true, sender, sounds);
        return;
    }
    if (keys.enter) {
        (void)try_enter(realms, sender, sounds);
        return;
    }
    if (!keys.up && !keys.down && wheels.empty()) return;
    const size_t row_count = realms.rows().size();
    if (row_count == 0) return;
    // Up wins when both arrows are pressed. The wheel is applied afterwards, so it can scroll the
    // newly highlighted row out of view again.
    if (keys.up || keys.down) step_highlight(realms, keys.up);
    if (const int64_t notches = wheel_notches(wheels, carry); notches != 0) scroll_by_notches(realms, notches, row_count);
}

void clicks(engine::Option<engine::Res<glue::GlueClicks>> glue_clicks, engine::Query<engine::Entity, const RealmAction&> buttons,
            engine::Option<engine::Res<engine::FrameTime>> time, engine::Option<engine::Res<net::RealmChoice>> choice,
            engine::MessageWriter<sound::glue::GlueSound> sounds, engine::Local<LastRealmClick> last,
            engine::ResMut<Realms> realms) {
    if (!glue_clicks || (*glue_clicks)->entities.empty()) return;
    std::vector<RealmAction> clicked;
    for (auto [e, action] : buttons)
        if ((*glue_clicks)->hit(e)) clicked.push_back(action);
    // Returning before edit() keeps clicks on other glue widgets from marking Realms as changed.
    if (clicked.empty()) return;
    GlueSounds out;
    act_on_clicks(realms.edit(), clicked, time ? (*time)->elapsed_secs() : 0.0f, *last, choice ? &**choice : nullptr, out);
    for (auto& s : out) sounds.write(std::move(s));
}

void keys(engine::Option<engine::Res<engine::platform::InputState>> input,
          engine::MessageReader<engine::platform::MouseWheel> wheels, engine::Local<bindings::WheelNotches> carry,
          engine::Option<engine::Res<net::RealmChoice>> choice, engine::MessageWriter<sound::glue::GlueSound> sounds,
          engine::ResMut<Realms> realms) {
    std::vector<MouseWheel> frame_wheels;
    for (const MouseWheel* w : wheels.read()) frame_wheels.push_back(*w);
    const RealmKeys pressed = input ? realm_keys((*input)->keys) : RealmKeys{};
    if (!pressed.escape && !pressed.enter && !pressed.up && !pressed.down && frame_wheels.empty()) return;
    // A wheel turn against the list's end changes nothing: Realms is marked only when a field moved.
    Realms& r = realms.bypass_change_detection();
    const KeyedFields before = keyed_fields(r);
    GlueSounds out;
    act_on_keys(r, pressed, frame_wheels, *carry, choice ? &**choice : nullptr, out);
    if (keyed_fields(r) != before) (void)realms.edit();
    for (auto& s : out) sounds.write(std::move(s));
}

}  // namespace quarnel_app::realm_select::input

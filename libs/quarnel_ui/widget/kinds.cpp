// The rules of the small per-kind states: button looks and transitions, slider and status bar
// values, the colour picker's colour, and a model frame's file, sequence clock and camera.
#include "quarnel_ui/widget/kinds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarnel_ui::widget::kinds {

namespace kinds_detail {

// A byte from a colour component in 0 … 1; a non-number gives 0.
uint8_t colour_byte(double c) {
    if (std::isnan(c)) return 0;
    return uint8_t(std::fmin(std::fmax(c, 0.0), 1.0) * 255.0 + 0.5);
}

std::optional<float> unit_fraction(float value, float min, float max) {
    float f = (value - min) / (max - min);
    return std::fmin(std::fmax(f, 0.0f), 1.0f);
}

}  // namespace kinds_detail

bool ButtonState::region_visible(RegionHandle region, bool hovered) const {
    auto is = [&](size_t slot) { return texture_slots[slot] == region; };
    if (is(normal) || is(pushed) || is(disabled)) return active_texture == region;
    if (is(highlight)) return hovered || highlight_locked;
    if (is(checked_slot)) {
        if (!checked) return false;
        return button_state != state_disabled || !texture_slots[disabled_checked];
    }
    if (is(disabled_checked)) return checked && button_state == state_disabled;
    return true;
}

void ButtonState::set_texture(size_t slot, std::optional<RegionHandle> region) {
    if (slot >= texture_slots.size()) return;
    texture_slots[slot] = region;
    if ((slot == normal && button_state == state_normal) || (slot == pushed && button_state == state_pushed) ||
        (slot == disabled && button_state == state_disabled))
        active_texture = region;
}

// The pointer and hide transitions move the face with the state: a pressed button shows its Pushed
// texture and a released one its Normal texture, as the button's own rules ask; leaving the active
// texture alone would draw a pressed button unpressed.
void ButtonState::enter_state(uint8_t state) {
    if (button_state == state) return;
    button_state = state;
    const size_t slot = state == state_disabled ? disabled : state == state_pushed ? pushed : normal;
    if (texture_slots[slot]) active_texture = texture_slots[slot];
}

void ButtonState::on_mouse_down() {
    if (state_locked || button_state == state_disabled || button_state == state_pushed) return;
    enter_state(state_pushed);
    if (pushed_label_offset) label_offset = pushed_label_offset;
}

void ButtonState::on_mouse_up() {
    if (state_locked || button_state != state_pushed) return;
    enter_state(state_normal);
    if (normal_label_offset) label_offset = normal_label_offset;
}

void ButtonState::on_drag_start() {
    if (state_locked || button_state != state_pushed) return;
    enter_state(state_normal);
    if (normal_label_offset) label_offset = normal_label_offset;
}

void ButtonState::on_hide() { on_drag_start(); }

std::optional<float> slider_fraction(float value, float min, float max) {
    if (!(max - min > 0)) return std::nullopt;
    return kinds_detail::unit_fraction(value, min, max);
}

namespace kinds_detail {

// A whole number of steps as a signed 32-bit count: truncated, saturated at the limits, NaN 0.
double saturated_steps(double x) {
    if (std::isnan(x)) return 0;
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    return std::trunc(std::fmin(std::fmax(x, lo), hi));
}

// x rounded to the nearest multiple of 1/16384: in single precision a number between 512 and 1024
// has exactly that spacing. Meant for 0 <= x < 512.
double to_sixteenth_thousandth(double x) { return double(float(x + 512.0)) - 512.0; }

}  // namespace kinds_detail

float SliderState::snap_to_step(float x) const {
    const double lo = min;
    const double hi = double(max - min) + lo;
    double v = x;
    if (lo > v) v = lo;
    if (v > hi) v = hi;
    if (step != 0) {
        // Half a step added away from the minimum, then truncated: for a positive step the nearest
        // count with halves away from the minimum; a negative step counts toward the minimum.
        const double d = v - lo, s = step, h = s / 2;
        const double n = kinds_detail::saturated_steps(d > 0 ? (d + h) / s : (d - h) / s);
        v = lo + n * s;
    }
    return float(v);
}

std::pair<bool, float> SliderState::store_value(float x) {
    if (!has_range) return {false, 0.0f};
    const float v = snap_to_step(x);
    const bool had = has_value;
    has_value = true;
    const bool same = had && value == v;
    value = v;  // stored even when equal: -0 replaces 0
    return {!same, v};
}

bool SliderState::set_min_max(float new_min, float new_max) {
    min = new_min;
    max = new_max;
    has_range = true;
    if (!has_value) return false;
    const float v = snap_to_step(value);
    const bool changed = v != value;
    value = v;
    return changed;
}

bool SliderState::set_value_step(float new_step) {
    step = new_step;
    if (!has_range) return false;
    // The top is stored again as its distance from the minimum plus the minimum, in single precision.
    max = (max - min) + min;
    if (!has_value) return false;
    const float v = snap_to_step(value);
    const bool changed = v != value;
    value = v;
    return changed;
}

std::optional<float> SliderState::fraction() const {
    if (!(min < max)) return std::nullopt;
    return kinds_detail::unit_fraction(value, min, max);
}

std::optional<float> StatusBarState::fraction() const {
    if (!(min < max)) return std::nullopt;
    return kinds_detail::unit_fraction(value, min, max);
}

std::optional<float> StatusBarState::set_range(float a, float b) {
    // A NaN end cannot be ordered: the range stays as it is, and so does the value.
    if (std::isnan(a) || std::isnan(b)) return std::nullopt;
    min = a <= b ? a : b;
    max = a <= b ? b : a;
    return set_value(value);
}

std::optional<float> StatusBarState::set_value(float v) {
    float clamped = v;
    if (clamped < min) clamped = min;
    if (clamped > max) clamped = max;
    if (!(clamped != value) && !std::isnan(clamped)) return std::nullopt;
    value = clamped;
    return clamped;
}

uint8_t ColorSelectState::set_rgb(double r_in, double g_in, double b_in) {
    // 0.003921568859368563 is the single-precision float nearest 1/255.
    auto stepped = [](double c) { return float(double(kinds_detail::colour_byte(c)) * 0.003921568859368563); };
    const float r = stepped(r_in), g = stepped(g_in), b = stepped(b_in);
    uint8_t largest;
    if (r > g && r > b) largest = 0;
    else if (g >= r && g > b) largest = 1;
    else largest = 2;
    const float components[3] = {r, g, b};
    value = components[largest];
    if (value == 0) {
        saturation = 0;
        hue = -1;
        return largest;
    }
    float smallest;
    if (r >= g) smallest = g > b ? b : g;
    else smallest = r >= b ? b : r;
    const double d = double(value) - double(smallest);
    saturation = float(d / double(value));
    if (saturation == 0) {
        hue = -1;
        return largest;
    }
    double bracket;
    if (largest == 0) bracket = (double(g) - double(b)) / d;
    else if (largest == 1) bracket = (double(b) - double(r)) / d + 2;
    else bracket = (double(r) - double(g)) / d + 4;
    float h = float(bracket) * 60.0f;
    if (h < 0) h += 360.0f;
    hue = h;
    return largest;
}

std::array<double, 3> ColorSelectState::rgb_f64() const {
    const float v = value;
    const float s = saturation;
    std::array<float, 3> c{v, v, v};
    if (s != 0) {
        // 0.01666666753590107 is the single-precision float nearest 1/60.
        const double h = double(hue == 360.0f ? 0.0f : hue) * 0.01666666753590107;
        // The sector is the whole part of h as it stands; only the channels below are put on the
        // 1/16384 grid before they are cut to bytes.
        const double whole = std::trunc(h);
        const int sector = std::isnan(whole) ? 0 : int(std::clamp(whole, 0.0, 5.0));
        const float f = float(h - sector);
        const float p = float((1.0 - double(s)) * double(v));
        const float q = float((1.0 - double(s) * double(f)) * double(v));
        const float t = float((1.0 - (1.0 - double(f)) * double(s)) * double(v));
        switch (sector) {
            case 0: c = {v, t, p}; break;
            case 1: c = {q, v, p}; break;
            case 2: c = {p, v, t}; break;
            case 3: c = {p, q, v}; break;
            case 4: c = {t, p, v}; break;
            default: c = {v, p, q}; break;
        }
    }
    std::array<double, 3> out{};
    for (size_t i = 0; i < 3; ++i) {
        // A channel within 1/32768 of a step under it still counts as that step.
        const double scaled = kinds_detail::to_sixteenth_thousandth(double(c[i]) * 255.0);
        const double whole = std::trunc(scaled);
        const int64_t n = std::isfinite(whole) ? int64_t(std::clamp(whole, -1.0e9, 1.0e9)) : 0;
        out[i] = double(n & 255) / 255.0;
    }
    return out;
}

uint8_t ColorSelectState::quantize_a(double x) { return kinds_detail::colour_byte(x); }

bool ModelFileFacts::owns(uint32_t id) const { return sequence(id).has_value(); }

std::optional<SequenceFacts> ModelFileFacts::sequence(uint32_t id) const {
    if (id > ModelState::max_sequence) return std::nullopt;
    for (const SequenceFacts& s : sequences)
        if (s.id == id) return s;
    return std::nullopt;
}

std::optional<uint16_t> ModelFileFacts::stand_id() const {
    if (sequences.empty()) return std::nullopt;
    if (owns(0)) return uint16_t(0);
    return sequences.front().id;
}

bool ModelFileFacts::camera_at(int32_t index) const { return index >= 0 && size_t(index) < camera_count; }

std::array<float, 3> ModelFog::rgb() const {
    return {float((color >> 16) & 255) / 255.0f, float((color >> 8) & 255) / 255.0f, float(color & 255) / 255.0f};
}

void ModelState::set_file(std::string path, const ModelFileFacts* facts) {
    file = std::move(path);
    skin.reset();
    texture.reset();
    playback = stopped;
    facts_pending = true;
    if (facts) seed_from_facts(*facts);
}

void ModelState::clear_file() {
    file.reset();
    skin.reset();
    texture.reset();
    playback = stopped;
    facts_pending = false;
}

void ModelState::arm(uint32_t id, int64_t offset_ms, const ModelFileFacts* facts) {
    requested = int32_t(id);
    sequence = id;
    if (id <= max_sequence && (!facts || facts->owns(id))) {
        start = now - offset_ms;
        armed_at = now;
        playback = playing;
    } else {
        playback = stopped;
    }
}

void ModelState::seed_from_facts(const ModelFileFacts& facts) {
    const bool was_playing = playback == playing && sequence <= max_sequence;
    if (!facts_pending) {
        if (playback == playing && !facts.owns(sequence)) playback = stopped;
    } else {
        facts_pending = false;
        const uint32_t old_sequence = sequence;
        const int64_t old_lead = start - armed_at;
        if (auto stand = facts.stand_id()) {
            start = armed_at = now;
            sequence = *stand;
            playback = playing;
        } else {
            sequence = 0;
            playback = stopped;
        }
        if (was_playing) {
            requested = int32_t(old_sequence);
            sequence = old_sequence;
            if (facts.owns(old_sequence)) {
                start = now + old_lead;
                armed_at = now;
                playback = playing;
            } else {
                playback = stopped;
            }
        }
    }
    if (camera_pending) {
        camera_valid = facts.camera_at(pending_camera);
        camera = pending_camera;
        camera_pending = false;
    }
}

void ModelState::install_camera(int32_t index, const ModelFileFacts* facts) {
    if (facts) {
        camera_valid = facts->camera_at(index);
        camera = index;
        camera_pending = false;
    } else {
        camera_pending = true;
        pending_camera = index;
    }
}

std::optional<std::pair<uint32_t, int64_t>> ModelState::play_head(const ModelFileFacts& facts) const {
    if (sequence > max_sequence || playback == stopped) return std::nullopt;
    auto seq = facts.sequence(sequence);
    if (!seq) return std::nullopt;
    const int64_t elapsed = std::max<int64_t>(now - start, 0);
    const int64_t duration = seq->duration;
    int64_t time;
    if (duration == 0) time = 0;
    else if (seq->looping) time = elapsed % duration;
    else time = std::min(elapsed, duration);
    return std::pair{sequence, time};
}

bool ModelState::completion_due(const ModelFileFacts& facts) const {
    if (sequence > max_sequence || playback != playing) return false;
    auto seq = facts.sequence(sequence);
    return seq && now - start >= int64_t(seq->duration);
}

std::string model_key(std::string_view path) {
    std::string key(path);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        else if (c == '\\') c = '/';
    }
    auto ends = [&](std::string_view tail) { return key.size() >= tail.size() && key.ends_with(tail); };
    if (ends(".mdx") || ends(".mdl")) key.resize(key.size() - 4);
    else if (ends(".m2")) key.resize(key.size() - 3);
    return key;
}

}  // namespace quarnel_ui::widget::kinds

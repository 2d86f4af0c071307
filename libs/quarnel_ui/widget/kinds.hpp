// The per-kind states of frames: a button's looks and transitions, a slider's and a status bar's
// range, a colour picker's colour, a model frame's file, play head and camera, and the smaller
// states of scroll frames, minimaps and tooltips. A frame holds exactly one, chosen by its kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace quarnel_ui::widget::kinds {

// An offset of a button's text label (x, y).
using LabelOffset = std::array<float, 2>;
using Rgba = std::array<float, 4>;

// A font given to a button look by file rather than by font object.
struct ButtonFont {
    std::string path{};
    float height = 0;
    uint8_t outline = 0;  // 0 none, 1 normal, 2 thick
    bool operator==(const ButtonFont&) const = default;
};

// The font and colour of one look of a button's text.
struct ButtonLook {
    std::optional<std::string> font_object{};
    std::optional<ButtonFont> font{};
    std::optional<Rgba> color{};
    // The horizontal justification given with this look's font in a layout file (0 left,
    // 1 centre, 2 right).
    std::optional<uint8_t> justify_h{};
};

struct ButtonState {
    // Indices of `texture_slots`.
    static constexpr size_t normal = 0, pushed = 1, disabled = 2, highlight = 3, checked_slot = 4,
                            disabled_checked = 5, text = 6;
    // Values of `button_state`.
    static constexpr uint8_t state_disabled = 0, state_normal = 1, state_pushed = 2;
    // Indices of `looks`.
    static constexpr size_t look_normal = 0, look_highlight = 1, look_disabled = 2;

    std::array<std::optional<RegionHandle>, 7> texture_slots{};
    std::optional<RegionHandle> active_texture{};
    uint8_t button_state = state_normal;
    bool checked = false;
    bool highlight_locked = false;
    std::set<std::string, std::less<>> clicks{"LeftButtonUp"};
    bool state_locked = false;
    std::optional<LabelOffset> normal_label_offset{};
    std::optional<LabelOffset> pushed_label_offset{};
    std::optional<LabelOffset> label_offset{};
    std::array<ButtonLook, 3> looks{};
    // The loot slot (counted from 0) a loot button picks when clicked.
    std::optional<uint32_t> loot_slot{};

    // Whether a region of this button is drawn, given whether the pointer is over the button.
    bool region_visible(RegionHandle region, bool hovered) const;
    // Fills a texture slot (none clears it); a normal, pushed or disabled texture becomes the
    // active one when the button is in that state.
    void set_texture(size_t slot, std::optional<RegionHandle> region);
    // Moves to a state; the state's texture becomes the active one when the button has it, else
    // the active texture stays. Nothing changes when the button is in that state already.
    void enter_state(uint8_t state);

    void on_mouse_down();
    void on_mouse_up();
    void on_drag_start();
    void on_hide();
};

// The fraction of a range a value stands at, limited to 0 … 1; none for an empty range.
std::optional<float> slider_fraction(float value, float min, float max);

struct SliderState {
    std::optional<RegionHandle> thumb{};
    float min = 0, max = 0;
    float value = 0;
    float step = 0;  // 0: continuous
    bool has_range = false;
    bool has_value = false;
    bool vertical = true;

    bool set_min_max(float min, float max);
    // (changed, the value stored); nothing is stored before a range is set.
    std::pair<bool, float> store_value(float x);
    bool set_value_step(float step);
    std::optional<float> fraction() const;
    // The value rule: `x` clamped into the range, then put on the nearest whole step counted from
    // the minimum (halves away from it); not clamped again, so a step may pass the maximum by up
    // to half a step. A NaN stays NaN without a step and becomes the minimum with one.
    float snap_to_step(float x) const;
};

struct StatusBarState {
    std::optional<RegionHandle> bar{};
    float min = 0, max = 0;
    float value = 0;
    bool vertical = false;
    std::optional<Rgba> bar_color{};

    std::optional<float> fraction() const;
    // Orders the two ends into the range and clamps the value into it; answers the new value when
    // it changed (a NaN value always counts as changed). A NaN end keeps the stored range.
    std::optional<float> set_range(float a, float b);
    // Stores `v` clamped into the range (a NaN passes as it is); answers it when it changed.
    std::optional<float> set_value(float v);
};

struct ColorSelectState {
    // Indices of `textures`.
    static constexpr size_t wheel = 0, wheel_thumb = 1, value_texture = 2, value_thumb = 3;

    float hue = 0;  // degrees 0 ≤ h ≤ 360 (360 reads as 0), or −1 for a colour without hue
    float saturation = 0;
    float value = 1;  // a new picker is white
    std::array<std::optional<RegionHandle>, 4> textures{};

    // Stores the colour (each component quantised to a byte); answers the index of the largest
    // component (0 red, 1 green, 2 blue).
    uint8_t set_rgb(double r, double g, double b);
    std::array<double, 3> rgb_f64() const;
    static uint8_t quantize_a(double x);
};

// One animation sequence of a model file.
struct SequenceFacts {
    uint32_t duration = 0;  // milliseconds
    uint16_t id = 0;
    bool looping = false;
    bool operator==(const SequenceFacts&) const = default;
};

// What the model loader learned about one model file.
struct ModelFileFacts {
    std::vector<SequenceFacts> sequences{};
    size_t camera_count = 0;
    // The model's bounding box, minimum and maximum corner (x, y, z); zeros without one.
    std::array<float, 3> bounds_min{};
    std::array<float, 3> bounds_max{};

    bool owns(uint32_t id) const;
    std::optional<SequenceFacts> sequence(uint32_t id) const;
    std::optional<uint16_t> stand_id() const;
    bool camera_at(int32_t index) const;
};

struct ModelFog {
    uint32_t color = 0xFFFF'FFFF;  // 0xAARRGGBB
    float near = 0;
    float far = 1;
    bool enabled = false;

    std::array<float, 3> rgb() const;
};

// A model frame's light as SetLight stores it: the colours are already multiplied by their
// intensities.
struct ModelLight {
    bool enabled = false;
    bool omni = true;
    std::array<float, 3> vector{0, 0, 0};
    float ambient_intensity = 0;  // unused: `ambient` carries the intensity
    std::array<float, 3> ambient{1, 1, 1};
    float diffuse_intensity = 0;  // unused: `diffuse` carries the intensity
    std::array<float, 3> diffuse{1, 1, 1};
    bool operator==(const ModelLight&) const = default;
};

struct ModelState {
    // Sequence ids above this mean none.
    static constexpr uint32_t max_sequence = 65535;
    static constexpr uint32_t no_sequence = 0xFFFF'FFFF;
    // Values of `playback`.
    static constexpr uint8_t playing = 0, stopped = 2;

    std::optional<std::string> file{};
    // Cleared together with the file.
    std::optional<std::string> skin{};
    // The icon texture given to ReplaceIconTexture.
    std::optional<std::string> texture{};
    // The unit token a player model shows (SetUnit); cleared with the file.
    std::optional<std::string> unit{};
    bool camera_pending = true;
    int32_t pending_camera = 0;
    bool camera_valid = false;
    int32_t camera = 0;

    std::array<float, 3> position{0, 0, 0};
    float facing = 0;
    float model_scale = 1.0f;
    ModelFog fog{};
    ModelLight light{};
    // The frame's size was not given by its layout or a script, so it follows the screen.
    bool size_not_authored = true;

    int64_t start = 0;     // model-clock time of the sequence's time 0 (ms)
    int64_t armed_at = 0;  // model-clock time of the last arming (ms)
    uint32_t sequence = no_sequence;
    uint8_t playback = stopped;
    int64_t now = 0;  // the model clock (ms)
    // The last sequence id asked for, as the script gave it (negative ids included).
    int64_t requested = 0;
    bool facts_pending = false;

    void set_file(std::string path, const ModelFileFacts* facts);
    void clear_file();
    void seed_from_facts(const ModelFileFacts& facts);
    void arm(uint32_t id, int64_t offset_ms, const ModelFileFacts* facts);
    void install_camera(int32_t index, const ModelFileFacts* facts);
    // (sequence id, time in ms) of the playing sequence; none when nothing plays.
    std::optional<std::pair<uint32_t, int64_t>> play_head(const ModelFileFacts& facts) const;
    bool completion_due(const ModelFileFacts& facts) const;
};

// The key of a model file in the table of model facts: lower case, forward slashes, without the
// file's extension.
std::string model_key(std::string_view path);

struct ScrollFrameState {
    std::optional<FrameHandle> scroll_child{};
    float horizontal_offset = 0, vertical_offset = 0;
    float horizontal_range = 0, vertical_range = 0;
};

struct MinimapState {
    std::array<uint8_t, 2> zoom{0, 0};
    bool inside = false;
    std::optional<std::string> mask_texture{};
    // The model child that shows the player arrow.
    std::optional<FrameHandle> model_child{};
};

// A tooltip's anchor mode, as SetOwner takes it (ANCHOR_LEFT ... ANCHOR_PRESERVE).
enum class TooltipAnchor : uint8_t {
    Left = 0,
    Right = 1,
    BottomLeft = 2,
    BottomRight = 3,
    TopLeft = 4,
    TopRight = 5,
    Cursor = 6,
    None = 7,
    Preserve = 8,
};

// A game tooltip's content and settings: its line cells (font strings it owns, one left and one
// right per line, kept and reused for the frame's life), the lines in use, its owner and anchor
// mode, its width settings and its fade.
struct TooltipState {
    std::optional<double> fade_started{};  // script-clock seconds; none: not fading
    std::optional<uint64_t> subject{};     // the unit a unit tooltip shows
    std::vector<RegionHandle> left_cells{};
    std::vector<RegionHandle> right_cells{};
    size_t line_count = 0;
    std::optional<FrameHandle> owner{};
    float min_width = 0;
    float padding = 0;
    bool world_owned = false;
    bool equipped_header = false;
    bool inherit_line_fonts = false;
    TooltipAnchor anchor = TooltipAnchor::None;
};

// The per-kind state of a frame; monostate for kinds without one.
using KindState = std::variant<std::monostate, ButtonState, EditBoxState, StatusBarState, SliderState,
                               ScrollFrameState, ModelState, MessageFrameState, ScrollingMessageState,
                               ColorSelectState, MinimapState, TooltipState>;

}  // namespace quarnel_ui::widget::kinds

namespace quarnel_ui::widget {
using kinds::KindState;
}  // namespace quarnel_ui::widget

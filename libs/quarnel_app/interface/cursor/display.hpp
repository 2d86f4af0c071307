// The displayed cursor: which of the served game's cursor images the pointer shows this frame (the
// world cursor over the world, the cursors the interface scripts set, the armed repair, spell and
// gift-wrap cursors, a loading screen's plain pointer), which image stands in for a kind whose file
// is missing, and the icon of what the interface cursor carries.
//
// Systems: drive_displayed_cursor (after UiInput).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/target/cursor_mode.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::loading_screen {
struct LoadingScreen;
}

namespace quarnel_app::spell::targeting {
struct SpellTargeting;
}

namespace quarnel_app::cursor {

using target::CursorKind;
using target::WorldCursor;

// The cursor to show; its stem names the image.
struct DisplayedCursor {
    bool unable = false;
    CursorKind kind = CursorKind::Point;
    bool operator==(const DisplayedCursor&) const = default;
};

// The stems that have a file of their own, in the order they are read at start-up; there is no
// UnableRepair, UnablePickLock or UnablePoint image.
inline constexpr std::array<std::string_view, 31> kCursorStems = {
    "Point",    "Attack",      "UnableAttack",  "Speak",          "UnableSpeak", "Pickup",   "UnablePickup",
    "LootAll",  "UnableLootAll", "Interact",    "UnableInteract", "Buy",         "UnableBuy", "Inspect",
    "UnableInspect", "Trainer", "UnableTrainer", "Taxi",          "UnableTaxi",  "Skin",     "UnableSkin",
    "Repair",   "Mail",        "UnableMail",    "Mine",           "UnableMine",  "GatherHerbs",
    "UnableGatherHerbs", "PickLock", "Cast",    "UnableCast"};

// "Interface\Cursor\" + stem + ".blp".
std::string cursor_path(std::string_view stem);
// The kind's stem, "Unable" in front when unable (an unable Point is plain "Point").
std::string stem_of(bool unable, CursorKind kind);
inline std::string stem_of(const DisplayedCursor& c) { return stem_of(c.unable, c.kind); }
// The stem whose image shows `stem`: its own, else its plain form, else Point; none when none of
// them was read.
std::optional<std::string> image_stem(std::string_view stem, const auto& has) {
    if (has(stem)) return std::string(stem);
    if (stem.starts_with("Unable") && has(stem.substr(6))) return std::string(stem.substr(6));
    if (has(std::string_view("Point"))) return std::string("Point");
    return std::nullopt;
}
// The coin icon for an amount of money in copper.
std::string_view coin_icon(uint32_t copper);
// The icon of what the interface cursor holds; none while the cover is raised or it holds nothing.
std::optional<std::string> payload_icon(const std::optional<UiCursorPayload>& payload, bool cover_raised);
// An icon as a 32 × 32 opaque RGBA cursor (4096 bytes, rows top first), box-filtered from w × h.
std::vector<uint8_t> box_filter_cursor(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h);

// What drive_displayed_cursor remembers: the interpreter it belongs to, whether the next choice is
// forced, and the base kind it last pushed while the pointer stayed over the interface.
struct CursorMemo {
    std::optional<uint64_t> interpreter{};
    bool forced = true;
    CursorKind base = CursorKind::Point;
};

struct CursorInputs {
    WorldCursor world{};
    bool over_ui = false;
    bool spell_waiting = false;  // a spell waits for its target
    bool cover_raised = false;
    // With a script host: its interpreter, armed cursors and this frame's cursor write.
    std::optional<uint64_t> interpreter{};
    bool repair = false, gift_wrap = false;
    uint8_t write = 254;
};

// One frame's choice; `shown` is left alone when nothing asks for a change.
void choose_cursor(const CursorInputs& in, CursorMemo& memo, DisplayedCursor& shown);

void drive_displayed_cursor(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::Res<WorldCursor> world,
                            engine::Option<engine::Res<PlayerUiHover>> hover,
                            engine::Option<engine::Res<loading_screen::LoadingScreen>> loading,
                            engine::Option<engine::Res<spell::targeting::SpellTargeting>> targeting,
                            engine::Local<CursorMemo> memo, engine::ResMut<DisplayedCursor> shown);

struct CursorPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::cursor::CursorPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::cursor

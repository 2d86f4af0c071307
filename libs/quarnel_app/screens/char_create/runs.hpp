// The creation screen's instrument runs, for unattended runs (scripts, screenshot jobs, automated
// checks): a move from the character list into creation, a race, gender, class and look set from
// numbers, a picture of the screen and a character created with a given name. Each is driven by one
// environment variable, idle without it, and acts once per run of the program, on the same
// selection and preview as the player's input.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/screens/char_create/selection.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"

namespace quarnel_app::char_create::runs {

// The comma-separated numbers of the pick and dial variables, one entry per field: the field
// trimmed, an optional "+", then decimal digits up to 255; none for anything else (an empty field
// too).
[[nodiscard]] std::vector<std::optional<uint8_t>> number_fields(std::string_view value);

// What a pick asks for: race (0 or unreadable: 1), gender (1 for any readable number but 0) and the
// class when its field reads.
struct Pick {
    uint8_t race = 1, gender = 0;
    std::optional<uint8_t> class_id;
    bool operator==(const Pick&) const = default;
};
[[nodiscard]] Pick read_pick(const std::vector<std::optional<uint8_t>>& fields);

// Applies a pick to the selection: race and gender, the clamp, then the class when the race may take
// it (a refused class is logged and the clamped one kept).
void apply_pick(CreateSelection& selection, const Catalog* catalog, const Pick& pick);
// Applies the first five dial fields to the look: an unreadable field keeps its dial; a value past
// the dial's count is clamped to its last index, with a warning.
void apply_dials(CreateSelection& selection, const Catalog* catalog, const std::vector<std::optional<uint8_t>>& fields);

// One action per run of the program.
struct RunDone {
    bool done = false;
};
// A run that waits from the first frame on which it saw its variable.
struct TimedRun {
    std::optional<float> seen;
    bool done = false;
};

// Seconds after start-up before the list moves on to creation; seconds after the screen came up
// before the picture and before the create.
inline constexpr float kEnterAfter = 3.0f;
inline constexpr float kShotAfter = 5.0f;
inline constexpr float kCreateAfter = 6.0f;

// QUARNEL_CHARCREATE_SHOT: once past 3 seconds of the program, from the character list into
// creation. Runs in every state.
void debug_enter(engine::Local<RunDone> run, engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                 engine::ResMut<engine::NextState<char_select::ClientState>> next,
                 engine::Option<engine::Res<engine::FrameTime>> clock);

// QUARNEL_CHARCREATE_PICK (with QUARNEL_CHARCREATE_DIALS): race, gender, class and look set on the
// screen's first frame, and the preview pointed at them.
void debug_pick(engine::Local<RunDone> run, engine::ResMut<CreateSelection> selection,
                engine::Option<engine::Res<entities::CharCreate>> catalog,
                engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview);

// QUARNEL_CHARCREATE_SHOT_OUT: one picture of the window 5 seconds after the screen came up.
void debug_shot(engine::Local<TimedRun> run, engine::Commands commands, engine::Res<engine::FrameTime> clock);

struct AutoCreateParts {
    engine::ResMut<CreateSelection> selection;
    engine::Option<engine::ResMut<net::CharPick>> pick;
    using bundle = engine::Bundle<decltype(selection), decltype(pick)>;
};

// QUARNEL_CHARCREATE_NAME: 6 seconds after the screen came up, the name typed as given and the
// create request sent as Accept sends it.
void debug_auto_create(engine::Local<TimedRun> run, AutoCreateParts parts, engine::Res<engine::FrameTime> clock);

}  // namespace quarnel_app::char_create::runs

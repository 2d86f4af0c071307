// Model frames: the Lua methods of the Model and PlayerModel kinds (file, sequence, placement,
// camera, light, fog, icon, unit), the argument readers they share, the light parser, and the two
// helpers the world map's player arrow runs. Nothing is drawn here: the model-pane renderer reads
// the state through the draw list and the pane exchange (script/modelframe/panes.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

struct lua_State;

namespace quarnel_ui::script::modelframe {

using widget::FrameHandle;
using widget::kinds::ModelFileFacts;
using widget::kinds::ModelLight;
using widget::kinds::ModelState;

// The registry names of the two method tables.
inline constexpr const char* methods_key = "__quarnel_model_methods";
inline constexpr const char* playermodel_methods_key = "__quarnel_playermodel_methods";

inline constexpr std::string_view stale_message = "stale frame handle";
inline constexpr std::string_view not_model_message = "not a Model";
inline constexpr std::string_view expected_model_message = "expected a Model";
inline constexpr std::string_view set_light_usage =
    "Usage: Model:SetLight(enabled[, omni, dirX, dirY, dirZ, ambIntensity[, ambR, ambG, ambB], dirIntensity[, "
    "dirR, dirG, dirB]]";

// The model file of the world map's player arrow.
inline constexpr std::string_view arrow_model_file = "Interface\\Minimap\\MinimapArrow.mdx";

// Builds the 23 model methods into a table stored under `methods_key`, then runs
// `playermodel_install`. The first failing step's error is returned.
Step install(lua_State* L);
// Builds SetUnit, RefreshUnit and SetRotation into a table stored under `playermodel_methods_key`.
Step playermodel_install(lua_State* L);

// The model state of the frame in the held model, or the Lua error "stale frame handle" (dead
// slot) or "not a Model" (another kind state) raised.
ModelState& model_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame);

// Resolves the receiver at `index`, takes the model for change and runs `change(model, frame,
// state)` on the frame's model state. The model is released before this returns.
template <class Change>
decltype(auto) with_model(lua_State* L, int index, Change&& change) {
    const FrameHandle frame = object::check_frame(L, index);
    auto model = model::borrow_mut(L);
    ModelState& state = model_state_or_raise(L, *model, frame);
    return std::forward<Change>(change)(*model, frame, state);
}

// The argument readers; each reads one Lua value and never raises.
// A number narrowed to a 32-bit float; a string spelling a float exactly (no blanks) gives it,
// any other string 0; every other value 0.
float num(lua_State* L, int index);
// `num` truncated toward zero, saturating at the 32-bit limits; NaN gives 0. (The readers' name
// for this one would be a keyword.)
int32_t int_arg(lua_State* L, int index);
// Strict: a number, or a string that parses as a float once blanks at both ends are trimmed.
std::optional<float> number(lua_State* L, int index);
// An integral number as its decimal text, another number as its shortest round-trip text, a valid
// UTF-8 string as it stands; none for anything else.
std::optional<std::string> string_arg(lua_State* L, int index);

// The same readers over already converted values, for the parser and tests.
float num_of_text(std::string_view text);
std::optional<float> number_of_text(std::string_view text);
int32_t truncate_i32(float value);
std::string number_text(double value);

// Raises "Usage: " + the frame's name (its own GetName, "<unnamed>" when that fails or gives
// nothing) + ":" + `form`. The model must be free.
[[noreturn]] void usage(lua_State* L, int self_index, std::string_view form);

// The outcomes of `parse_set_light` besides a light.
struct LightDisabled {
    bool operator==(const LightDisabled&) const = default;
};
struct LightBadArguments {
    bool operator==(const LightBadArguments&) const = default;
};
using SetLightOutcome = std::variant<ModelLight, LightDisabled, LightBadArguments>;

// Parses SetLight's arguments after `self`: each entry is the strict `number` of one argument
// (none for a missing or non-numeric one), as many entries as arguments were given.
SetLightOutcome parse_set_light(std::span<const std::optional<float>> arguments);

// GetLight's results for a stored light: 7, 10 or 13 numbers.
std::vector<double> light_results(const ModelLight& light);

// The fog colour packed 0xAARRGGBB; each component above 1 gives 255, else rounds half away from
// zero into 0 … 255 (NaN 0).
uint32_t pack_fog_color(float red, float green, float blue, float alpha);

// Replaces the live model frame's file (facts looked up, seeded when known, the unit let go). The
// frame's size and layout are left as they are: unlike SetModel, no implicit rectangle is given.
// False, changing nothing, for a frame that is no model frame.
bool replace_model_file(model::Model& model, FrameHandle frame, std::string file);

// The world map's player arrow: gives the frame the arrow model with `facts` (as SetModel does),
// the scale, and the position at half the facts' extent in x and y (0, 0, 0 without facts).
void create_arrow(model::Model& model, FrameHandle frame, float scale, const ModelFileFacts* facts);
// Places the arrow again and turns it to `facing` when one is given.
void update_arrow(model::Model& model, FrameHandle frame, const ModelFileFacts* facts, std::optional<float> facing);

}  // namespace quarnel_ui::script::modelframe


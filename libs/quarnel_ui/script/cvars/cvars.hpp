// Console variables for scripts: the one write of a slot, the script-side and engine-side write
// entry points, the once-per-name warning about unknown names, the text helpers, and the installer
// of the cvar, video and world-detail globals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::cvars {

// A–Z become a–z; every other byte, non-ASCII included, stays.
std::string fold_name(std::string_view name);

// The one write of a slot under its lower-cased key. A latched slot keeps its value and stages the
// write instead. Returns the slot's name when something changed (the change is then queued).
std::optional<std::string> store(model::Model& model, std::string_view key, std::string_view value);
// A write made for a script: true when the name is known (changed or not); an unknown name warns once.
bool write_cvar(model::Model& model, std::string_view name, std::string_view value);
// A write made for the game side: queued like a script write; an unknown name is ignored silently.
void set_from_engine(model::Model& model, std::string_view name, std::string_view value);
// "unknown CVar '<name>' (not host-registered) — ignored", once per name whatever its spelling.
void warn_unknown(model::Model& model, std::string_view name);

// The text of a cvar argument at `index`: a number in its Lua text form, a string with invalid
// UTF-8 replaced; none for anything else or an absent argument. Leaves the stack as it is.
std::optional<std::string> cvar_arg(lua_State* L, int index);
// The leading integer of a cvar text: an optional "-", then digits, wrapping in 32 bits.
int32_t sstr_to_int(std::string_view text);
// Six decimals, at most 15 characters; "NaN", "inf", "-inf" for the non-finite.
std::string format_f(double x);
// The "SmallCull" value of a world-detail level (clamped to at most 2).
std::string small_cull_text(int64_t level);

// The cvar, multisample, video and world-detail globals, in their fixed order.
Step install(lua_State* L);
Step install_multisample_verbs(lua_State* L);
Step install_video_verbs(lua_State* L);
Step install_world_detail_verbs(lua_State* L);

}  // namespace quarnel_ui::script::cvars

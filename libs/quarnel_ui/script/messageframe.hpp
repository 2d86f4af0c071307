// The Lua side of the two message widgets: the method tables of the plain and the scrolling
// message frame, the justification methods they share and the font-string region through which
// their font methods act.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::messageframe {

// Registry names of the two method tables.
inline constexpr const char* kPlainMethods = "__quarnel_plain_messageframe_methods";
inline constexpr const char* kScrollingMethods = "__quarnel_scrollingmessageframe_methods";

// The most lines a plain message frame keeps while nothing trims it (fading off and a viewport
// of no rows): the newest ones stay.
inline constexpr size_t kUnseenLineCap = 4096;

// Builds the scrolling table, then the plain one; the first failure ends the installation.
Step install(lua_State* L);

// Adds SetJustifyH, SetJustifyV, GetJustifyH and GetJustifyV to the table at stack index `table`,
// naming `kind` in their usage errors. The kind name must outlive the state (a literal).
Step install_justify(lua_State* L, int table, std::string_view kind);

// Adds the ten font methods to the table at stack index `table`; they act on the frame's font
// region (`ensure_font_region`) and raise `kind_error` for a frame that has none.
Step install_font_block(lua_State* L, int table, const char* kind, const char* kind_error);

// One method of a message frame kind: its name and its C function.
struct MethodEntry {
    const char* name;
    int (*function)(lua_State*);
};

// Builds a kind's method table and publishes it under `key`: the justification methods naming
// `kind`, then `entries`, then the font block raising `kind_error`; the first failure ends it and
// leaves the stack as it was. `kind` must outlive the state (a literal).
Step install_methods(lua_State* L, const char* kind, const char* kind_error, std::span<const MethodEntry> entries,
                     const char* key);

// Makes the table at stack index `table` the method table stored in the registry under `key`:
// its entries go into the table already there (wrappers made earlier keep reaching it), or it is
// stored itself when there is none.
Step publish_methods(lua_State* L, int table, const char* key);

// The frame's first live font-string region, created on first need (overlay layer, sub-level 0,
// left and middle); none when the frame is not live or the arena refuses the region. Takes the
// model itself: the caller must not hold it.
std::optional<widget::RegionHandle> ensure_font_region(lua_State* L, widget::FrameHandle frame);

// The text rows the frame's viewport holds as the tick's row counter answers; 0 when no counter
// is installed. The caller holds the model.
uint32_t viewport_rows(const model::Model& model, widget::FrameHandle frame);

}  // namespace quarnel_ui::script::messageframe

// The dressing-room functions of the interface: the Undress, Dress and TryOn methods of dress-up
// model frames, which only queue what the dressing room should show, and the re-dress that the
// player-model methods ask for. The method table itself is declared with the other model kinds.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/dressup/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/modelframe/kind_tables.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::dressup {

// Appends one request to the queue the game side takes.
void queue(model::Model& model, DressupKind kind, uint32_t item_id);

// TryOn's item argument: a number, or a string holding a decimal number, truncated toward zero
// (NaN 0, beyond the 64-bit range the largest value); 0 for anything else, item links included.
uint64_t item_arg(lua_State* L, int index);

// Queues a dress request when the frame is a dress-up model frame; nothing for any other frame.
void redress_if_dressup(model::Model& model, widget::FrameHandle frame);

}  // namespace quarnel_ui::script::dressup

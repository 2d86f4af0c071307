// The two model files a minimap shows (the rotating arrow and the player arrow), as a layout
// document names them on its <Minimap> element. This is the minimap's smallest form: the paths are
// kept per frame for the minimap widget to read; nothing is drawn from them here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::minimap {

// Sets the arrow and player model paths of the minimap whose script object is at `frame_index`.
// A non-empty player model also becomes the file of the minimap's player-arrow model frame.
// Fails, changing nothing, when the value there is not a live Minimap frame.
Step apply_model_attrs(lua_State* L, int frame_index, std::string_view arrow_model, std::string_view player_model);

// The (arrow, player) model paths last set for the minimap at `frame_index`; none when none were
// set or the value there is no frame. Borrows the model: call it while not holding the model.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> model_paths(lua_State* L, int frame_index);

}  // namespace quarnel_ui::script::minimap

// Where the PvP functions read the player's own level: the requirement data the item texts use.
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pvp/pvp.hpp"

namespace quarnel_ui::script::pvp {

uint32_t player_level(const model::Model& model) { return model.item_stats->player_req.level; }

}  // namespace quarnel_ui::script::pvp

// Where the PvP functions read the player's own level.
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pvp/pvp.hpp"

namespace quarnel_ui::script::pvp {

uint32_t player_level(const model::Model& model) {
    const unit::UnitState* player = model.unit("player");
    return player ? player->level : 0;
}

}  // namespace quarnel_ui::script::pvp

// The score board built from the server's score log: one row per player with the name, race, class
// and side the name cache holds for him, the battleground's own statistics, and the statistic
// columns the world-state table gives the battleground's map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/interface/ui_battlefield_score/state.hpp"
#include "quarnel_ui/script/battlefield_score/state.hpp"

namespace quarnel_formats::world_state_ui {
class WorldStateUiCatalog;
}

namespace quarnel_app::ui_battlefield_score {

using quarnel_ui::script::battlefield_score::BattlefieldScoreRow;
using quarnel_ui::script::battlefield_score::BattlefieldScores;
using quarnel_ui::script::battlefield_score::BattlefieldStatColumn;

// The world-state rows of this display type are the board's statistic columns.
inline constexpr uint32_t kScoreColumnType = 2;

// One log row as the board shows it, with the player's name and the traits stored with it.
[[nodiscard]] BattlefieldScoreRow score_row(const ScoreLogRow& row, std::string name,
                                            const std::optional<names::PlayerTraits>& traits);
// The statistic columns of a battleground map, in table order: the rows of that map or of every map
// whose type is kScoreColumnType.
[[nodiscard]] std::vector<BattlefieldStatColumn> stat_columns(
    const quarnel_formats::world_state_ui::WorldStateUiCatalog& catalog, uint32_t map_id);
// The whole board once every row's name is known (each missing one is asked of the server once);
// none while any is missing. `columns` is none outside a battleground or without the table.
[[nodiscard]] std::optional<BattlefieldScores> build_scores(const ScoreLog& log, const names::NameCache* names,
                                                            ::quarnel_app::net::NetCommands* channel,
                                                            std::vector<BattlefieldStatColumn> columns);

}  // namespace quarnel_app::ui_battlefield_score

/*
 * Builds the score board as an all-or-nothing result. build_scores looks up each player's name,
 * turns the log's rows into board rows through score_row and gives nothing while a name is
 * missing, so it has to be called again later. The columns are made separately by stat_columns and
 * handed in.
 */
#include "quarnel_app/interface/ui_battlefield_score/board.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "quarnel_app/interface/ui_unit/snapshot.hpp"
#include "quarnel_formats/world_state.hpp"

namespace quarnel_app::ui_battlefield_score {

namespace {

// The board's rank column is a signed number in the interface.
constexpr uint32_t kRankCap = uint32_t(std::numeric_limits<int32_t>::max());
// The interface's side of a player whose race belongs to neither.
constexpr int32_t kNoSide = -1;
// Stands for unknown traits as well as for a race without a side, so both end as kNoSide.
constexpr uint8_t kNoTeam = 255;

}  // namespace

BattlefieldScoreRow score_row(const ScoreLogRow& row, std::string name,
                              const std::optional<names::PlayerTraits>& traits) {
    BattlefieldScoreRow out;
    out.name = std::move(name);
    if (traits) {
        if (const auto race = ui_unit::race_names(traits->race)) out.race = std::string(race->first);
        if (const auto klass = ui_unit::class_names(traits->class_)) out.class_name = std::string(klass->first);
    }
    const uint8_t team = traits ? ui_unit::race_team(traits->race) : kNoTeam;
    out.faction = team == kNoTeam ? kNoSide : int32_t(team);
    // Statistics beyond the row's slots are dropped, and slots the server did not fill keep their
    // default.
    const size_t shown = std::min(row.statistics.size(), out.stats.size());
    std::copy_n(row.statistics.begin(), shown, out.stats.begin());
    out.killing_blows = row.values[1];
    out.honorable_kills = row.values[2];
    out.deaths = row.values[3];
    out.bonus_honor = row.values[4];
    // The cap comes before the cast: 3000000000 becomes 2147483647 instead of a negative rank.
    out.rank = int32_t(std::min(row.values[0], kRankCap));
    return out;
}

std::vector<BattlefieldStatColumn> stat_columns(const quarnel_formats::world_state_ui::WorldStateUiCatalog& catalog,
                                                uint32_t map_id) {
    std::vector<BattlefieldStatColumn> out;
    for (const auto& [id, row] : catalog.rows()) {
        if (row.display_type != kScoreColumnType) continue;
        if (row.map_id != quarnel_formats::world_state_ui::kEveryMap && row.map_id != map_id) continue;
        out.push_back({row.text, row.icon, row.tooltip});
    }
    return out;
}

std::optional<BattlefieldScores> build_scores(const ScoreLog& log, const names::NameCache* names,
                                              ::quarnel_app::net::NetCommands* channel,
                                              std::vector<BattlefieldStatColumn> columns) {
    BattlefieldScores scores;
    scores.rows.reserve(log.rows.size());
    // Without a name cache there is no board, even for an empty log.
    bool complete = names != nullptr;
    // Every missing name is asked for in the same frame, so the board waits one answer round at most.
    for (const ScoreLogRow& row : log.rows) {
        std::optional<std::string> name = names ? names->resolve_unit(row.player, nullptr, channel) : std::nullopt;
        if (!name) {
            complete = false;
            continue;
        }
        // After the first missing name the loop goes on only to ask for the others; rows built
        // before it are thrown away.
        if (complete) scores.rows.push_back(score_row(row, std::move(*name), names->player_traits(row.player)));
    }
    if (!complete) return std::nullopt;
    scores.columns = std::move(columns);
    scores.has_winner = log.finished;
    scores.winner = log.winner.value_or(0);
    return scores;
}

}  // namespace quarnel_app::ui_battlefield_score

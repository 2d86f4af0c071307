// The scoreboard's display order and visible count.
#include <algorithm>
#include <numeric>
#include <tuple>

#include "quarnel_ui/script/battlefield_score/state.hpp"

namespace quarnel_ui::script::battlefield_score {

namespace {

// Whether row `a` comes before row `b` by the score keys alone.
bool scores_before(const BattlefieldScoreRow& a, const BattlefieldScoreRow& b) {
    // Greater killing blows and bonus honour first, fewer deaths first; std::string's < is the
    // byte order with a prefix first.
    return std::tie(b.killing_blows, a.deaths, b.bonus_honor, a.name) <
           std::tie(a.killing_blows, b.deaths, a.bonus_honor, b.name);
}

}  // namespace

void ScoreBoard::rebuild() {
    const std::vector<BattlefieldScoreRow>& rows = scores.rows;
    const bool filtered = faction_filter != -1;
    visible = filtered ? size_t(std::ranges::count(rows, faction_filter, &BattlefieldScoreRow::faction)) : rows.size();
    order.resize(rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The rows outside the filter's faction form one group behind it, ordered by the same keys
    // whatever their faction, so the order stays a strict weak one when both other factions (the
    // other side and rows of neither) are present.
    auto outside = [&](const BattlefieldScoreRow& row) { return filtered && row.faction != faction_filter; };
    std::ranges::stable_sort(order, [&](size_t a, size_t b) {
        const BattlefieldScoreRow& ra = rows[a];
        const BattlefieldScoreRow& rb = rows[b];
        if (outside(ra) != outside(rb)) return !outside(ra);
        return scores_before(ra, rb);
    });
}

}  // namespace quarnel_ui::script::battlefield_score

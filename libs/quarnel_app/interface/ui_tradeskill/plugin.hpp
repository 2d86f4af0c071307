// The trade-skill window's game side: the profession openers the cast ladder queues, the recipe
// list of the open skill line pushed to the interface, and DoTradeSkill's casts repeated one after
// the other.
//
// Files:
//   tradeskill  the open line (TradeSkillOpen), the repeat (TradeSkillRepeat) and the spell-focus
//               names (SpellFocus)
//   recipe      one recipe from its spell: reagents, tools, made count, difficulty
//   feed        load_spell_focus, open_trade_skill, feed_trade_skill and drain_trade_skill
// Systems: Startup load_spell_focus (after AssetSet); Update open_trade_skill before
// feed_trade_skill (UnitFeed), drain_trade_skill after UiInput; on_session_end on Disconnected.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_tradeskill {

struct UiTradeSkillPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_tradeskill::UiTradeSkillPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_tradeskill

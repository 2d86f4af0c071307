// The trainer window's functions of the interface: the rows of the open trainer's services and
// their details, the type filters, collapsing, the selection, buying and closing.
#pragma once

#include <optional>
#include <string>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::trainer {

// Sets GetNumTrainerServices, GetTrainerServiceInfo, GetTrainerServiceSkillLine,
// GetTrainerServiceIcon, GetTrainerServiceDescription, GetTrainerServiceCost,
// GetTrainerServiceLevelReq, GetTrainerServiceSkillReq, GetTrainerServiceNumAbilityReq,
// GetTrainerServiceAbilityReq, GetTrainerServiceStepReq, IsTrainerServiceTradeSkill,
// IsTrainerServiceLearnSpell, IsTradeskillTrainer, IsTalentTrainer, GetTrainerGreetingText,
// GetTrainerServiceTypeFilter, SetTrainerServiceTypeFilter, CollapseTrainerSkillLine,
// ExpandTrainerSkillLine, SelectTrainerService, GetTrainerSelectionIndex, BuyTrainerService and
// CloseTrainer in that order; the first failure ends it.
Step install(lua_State* L);

// Pushes the text, or nil when there is none.
void opt_str(lua_State* L, const std::optional<std::string>& text);

}  // namespace quarnel_ui::script::trainer

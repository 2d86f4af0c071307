// The trainer window's functions: every index counts over the whole row list (visible rows, then
// hidden ones), computed afresh per call; the readers answer from the stored trainer, the verbs
// change the list state or leave requests for the game side.
#include "quarnel_ui/script/trainer/trainer.hpp"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/read_found.hpp"
#include "quarnel_ui/script/trainer/rows.hpp"

namespace quarnel_ui::script::trainer {

namespace trainer_detail {

using char_stats::args::non_negative;
using char_stats::args::push_flag;
using char_stats::args::push_integer;
using model::TrainerFilters;

// The service types scripts name, each with its filter, indexed by service state.
struct ServiceType {
    std::string_view word;
    bool TrainerFilters::*filter;
};
constexpr std::array<ServiceType, 3> kServiceTypes{{
    {"available", &TrainerFilters::available},
    {"unavailable", &TrainerFilters::unavailable},
    {"used", &TrainerFilters::used},
}};

// The type word of a service state. The game side sends only 0 to 2; any other state passes no
// filter and cannot be bought, so it reads as unavailable.
std::string_view type_word(uint8_t state) {
    return state < kServiceTypes.size() ? kServiceTypes[state].word : kServiceTypes[1].word;
}

// The filter a type text names, compared byte for byte; none for any other text.
const ServiceType* service_type(std::string_view word) {
    for (const ServiceType& type : kServiceTypes)
        if (type.word == word) return &type;
    return nullptr;
}

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// What `read` takes from the service at the row index; none when there is no service there.
template <class Read>
auto service_field_at(lua_State* L, uint64_t index, Read read) {
    return model::read_found(L, [index](const model::Model& m) { return find_service(m, index); }, read);
}

// The same at the row index of argument 1.
template <class Read>
auto service_field(lua_State* L, Read read) {
    return service_field_at(L, non_negative(L, 1), read);
}

int get_num_services(lua_State* L) {
    const size_t visible = num_services(*model::borrow(L));
    push_integer(L, int64_t(visible));
    return 1;
}

// A service row: name, rank, type word, nil. A header row: the group's name, nil, "header", and 1
// while the header is expanded.
int get_service_info(lua_State* L) {
    const uint64_t index = non_negative(L, 1);
    struct Info {
        std::optional<std::string> name;
        std::optional<std::string> rank;
        std::string_view type;
        bool expanded = false;
    };
    std::optional<Info> info;
    {
        const model::ModelRef model = model::borrow(L);
        if (const std::optional<Row> row = row_at(*model, index)) {
            if (row->kind == Row::Kind::Header) {
                const TrainerGroup& group = model->trainer->groups[row->index];
                info = Info{group.name, std::nullopt, "header", !model->trainer_collapsed.contains(group.id)};
            } else {
                const TrainerService& found = model->trainer->services[row->index];
                info = Info{found.name, found.rank, type_word(found.state), false};
            }
        }
    }
    if (!info) {
        lua_pushnil(L);
        return 1;
    }
    opt_str(L, info->name);
    opt_str(L, info->rank);
    push_text(L, info->type);
    push_flag(L, info->expanded);
    return 4;
}

int get_service_skill_line(lua_State* L) {
    opt_str(L, service_field(L, [](const TrainerService& s) { return s.skill_line; }));
    return 1;
}

int get_service_icon(lua_State* L) {
    opt_str(L, service_field(L, [](const TrainerService& s) { return s.icon; }).value_or(std::nullopt));
    return 1;
}

int get_service_description(lua_State* L) {
    push_text(L, service_field(L, [](const TrainerService& s) { return s.description; }).value_or(std::string()));
    return 1;
}

// Copper, talent points (always 0), profession cost.
int get_service_cost(lua_State* L) {
    const auto cost = service_field(L, [](const TrainerService& s) { return std::pair{s.cost, s.profession_cost}; })
                          .value_or(std::pair<uint32_t, uint8_t>{0, 0});
    push_integer(L, cost.first);
    push_integer(L, 0);
    push_integer(L, cost.second);
    return 3;
}

int get_service_level_req(lua_State* L) {
    push_integer(L, service_field(L, [](const TrainerService& s) { return s.level_req; }).value_or(0));
    return 1;
}

// The skill's name, the value needed, 1 when met; a single nil without a skill requirement.
int get_service_skill_req(lua_State* L) {
    struct SkillReq {
        std::optional<std::string> skill;
        uint32_t value = 0;
        bool met = false;
    };
    const auto req = service_field(L, [](const TrainerService& s) { return SkillReq{s.skill_req, s.skill_req_value, s.skill_req_met}; });
    if (!req || !req->skill) {
        lua_pushnil(L);
        return 1;
    }
    push_text(L, *req->skill);
    push_integer(L, req->value);
    push_flag(L, req->met);
    return 3;
}

int get_service_num_ability_req(lua_State* L) {
    push_integer(L, int64_t(service_field(L, [](const TrainerService& s) { return s.ability_reqs.size(); }).value_or(0)));
    return 1;
}

// The requirement's name and 1 when the player has it; a single nil for requirement 0, one past
// the list, or no service.
int get_service_ability_req(lua_State* L) {
    const uint64_t index = non_negative(L, 1);
    const uint64_t which = non_negative(L, 2);
    const auto req = service_field_at(L, index, [which](const TrainerService& s) -> std::optional<TrainerAbilityReq> {
        if (which == 0 || which > s.ability_reqs.size()) return std::nullopt;
        return s.ability_reqs[size_t(which - 1)];
    });
    if (!req || !*req) {
        lua_pushnil(L);
        return 1;
    }
    push_text(L, (*req)->name);
    push_flag(L, (*req)->met);
    return 2;
}

int get_service_step_req(lua_State* L) {
    (void)non_negative(L, 1);  // converted for its argument error alone
    lua_pushnil(L);
    return 1;
}

int is_service_trade_skill(lua_State* L) {
    push_flag(L, service_field(L, [](const TrainerService& s) { return s.is_tradeskill; }).value_or(false));
    return 1;
}

// 1 for a service that is not a trade-skill one, then always nil; nil, nil without a service.
int is_service_learn_spell(lua_State* L) {
    const auto tradeskill = service_field(L, [](const TrainerService& s) { return s.is_tradeskill; });
    push_flag(L, tradeskill && !*tradeskill);
    lua_pushnil(L);
    return 2;
}

// IsTalentTrainer (kind 1) and IsTradeskillTrainer (kind 2).
template <uint32_t Kind>
int is_trainer_kind(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const bool yes = model->trainer && model->trainer->kind == Kind;
    push_flag(L, yes);
    return 1;
}

int get_greeting_text(lua_State* L) {
    std::string greeting;
    if (const model::ModelRef model = model::borrow(L); model->trainer) greeting = model->trainer->greeting;
    push_text(L, greeting);
    return 1;
}

int get_service_type_filter(lua_State* L) {
    const std::string word = cursor::args::text(L, 1);
    const ServiceType* type = service_type(word);
    const bool on = type != nullptr && model::borrow(L)->trainer_filters.*(type->filter);
    push_flag(L, on);
    return 1;
}

int set_service_type_filter(lua_State* L) {
    const std::string word = cursor::args::text(L, 1);
    const ServiceType* type = service_type(word);
    if (type == nullptr) return 0;
    const bool on = binding_abi::truth(L, 2);  // off for none, nil, false and 0
    const model::ModelMut model = model::borrow_mut(L);
    model->trainer_filters.*(type->filter) = on;
    queue_trainer_update(*model);
    return 0;
}

// CollapseTrainerSkillLine (flag 1) and ExpandTrainerSkillLine (flag 0); both queue an update
// whether or not anything changed.
int set_skill_line_collapsed(lua_State* L) {
    const bool collapse = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const uint64_t index = non_negative(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    set_collapsed(*model, index, collapse);
    queue_trainer_update(*model);
    return 0;
}

int select_service(lua_State* L) {
    const uint64_t index = non_negative(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    if (const TrainerService* found = find_service(*model, index))
        model->trainer_selection = found->spell_id;
    else
        model->trainer_selection.reset();
    return 0;
}

int get_selection_index(lua_State* L) {
    const size_t row = selected_row(*model::borrow(L)).value_or(0);
    push_integer(L, int64_t(row));
    return 1;
}

// Only an available service is queued; the server refuses the others anyway.
int buy_service(lua_State* L) {
    const uint64_t index = non_negative(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const TrainerService* found = find_service(*model, index);
    if (found && found->state == 0) model->trainer_buys.push_back(found->spell_id);
    return 0;
}

int close_trainer(lua_State* L) {
    model::borrow_mut(L)->trainer_close = true;
    return 0;
}

}  // namespace trainer_detail

void opt_str(lua_State* L, const std::optional<std::string>& text) { char_stats::args::push_optional_text(L, text); }

Step install(lua_State* L) {
    using namespace trainer_detail;
    static constexpr std::array<FlaggedGlobal, 24> globals{{
        {"GetNumTrainerServices", &get_num_services, -1},
        {"GetTrainerServiceInfo", &get_service_info, -1},
        {"GetTrainerServiceSkillLine", &get_service_skill_line, -1},
        {"GetTrainerServiceIcon", &get_service_icon, -1},
        {"GetTrainerServiceDescription", &get_service_description, -1},
        {"GetTrainerServiceCost", &get_service_cost, -1},
        {"GetTrainerServiceLevelReq", &get_service_level_req, -1},
        {"GetTrainerServiceSkillReq", &get_service_skill_req, -1},
        {"GetTrainerServiceNumAbilityReq", &get_service_num_ability_req, -1},
        {"GetTrainerServiceAbilityReq", &get_service_ability_req, -1},
        {"GetTrainerServiceStepReq", &get_service_step_req, -1},
        {"IsTrainerServiceTradeSkill", &is_service_trade_skill, -1},
        {"IsTrainerServiceLearnSpell", &is_service_learn_spell, -1},
        {"IsTradeskillTrainer", &is_trainer_kind<2>, -1},
        {"IsTalentTrainer", &is_trainer_kind<1>, -1},
        {"GetTrainerGreetingText", &get_greeting_text, -1},
        {"GetTrainerServiceTypeFilter", &get_service_type_filter, -1},
        {"SetTrainerServiceTypeFilter", &set_service_type_filter, -1},
        {"CollapseTrainerSkillLine", &set_skill_line_collapsed, 1},
        {"ExpandTrainerSkillLine", &set_skill_line_collapsed, 0},
        {"SelectTrainerService", &select_service, -1},
        {"GetTrainerSelectionIndex", &get_selection_index, -1},
        {"BuyTrainerService", &buy_service, -1},
        {"CloseTrainer", &close_trainer, -1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::trainer

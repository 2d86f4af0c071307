// The quest-giver dialog's functions: the readers answer from the stored dialog (empty answers while
// none is open), the verbs queue requests for the game side, which talks to the quest giver and
// stores the next dialog. QuestChooseRewardError alone runs interface code: it fires the error
// message event after letting go of the model.
#include "quarnel_ui/script/quest/quest.hpp"

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/counter.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/sound/sound.hpp"
#include "quarnel_ui/script/sound/state.hpp"

namespace quarnel_ui::script::quest {

namespace quest_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

constexpr std::string_view kInvalidItem = "Invalid quest item in GetQuestItemInfo(\"type\", index)";
constexpr std::string_view kMustChoose = "You must choose a reward.";
constexpr std::string_view kUnknownIcon = "Interface\\Icons\\INV_Misc_QuestionMark";
// The item info functions answer only for the first seven lines of a list, whatever it holds.
constexpr int64_t kMaxItemIndex = 7;

// What `read` takes from the open dialog, within one shared borrow; `fallback` while none is open.
// The answer is a copy, so that nothing is pushed to Lua while the model is held.
template <class T, class Read>
T from_dialog(lua_State* L, T fallback, Read read) {
    const model::ModelRef model = model::borrow(L);
    if (!model->quest) return fallback;
    return read(*model->quest);
}

// GetGreetingText, GetTitleText, GetQuestText, GetProgressText, GetRewardText, GetObjectiveText.
template <std::string QuestState::*Field>
int text_getter(lua_State* L) {
    push_text(L, from_dialog(L, std::string(), [](const QuestState& dialog) { return dialog.*Field; }));
    return 1;
}

// The counts of the dialog's lists: GetNumActiveQuests to GetNumQuestItems.
template <auto QuestState::*List>
int count_getter(lua_State* L) {
    const size_t count = from_dialog(L, size_t{0}, [](const QuestState& dialog) { return (dialog.*List).size(); });
    push_integer(L, int64_t(count));
    return 1;
}

// GetRewardMoney and GetQuestMoneyToGet.
template <uint32_t QuestState::*Field>
int money_getter(lua_State* L) {
    push_integer(L, from_dialog(L, uint32_t{0}, [](const QuestState& dialog) { return dialog.*Field; }));
    return 1;
}

// GetActiveTitle and GetAvailableTitle.
template <std::vector<std::string> QuestState::*List>
int title_getter(lua_State* L) {
    const uint64_t index = char_stats::args::non_negative(L, 1);
    push_text(L, from_dialog(L, std::string(), [index](const QuestState& dialog) {
                  const std::vector<std::string>& titles = dialog.*List;
                  return index >= 1 && index <= titles.size() ? titles[index - 1] : std::string();
              }));
    return 1;
}

int is_quest_completable(lua_State* L) {
    push_flag(L, from_dialog(L, false, [](const QuestState& dialog) { return dialog.completable; }));
    return 1;
}

// The type and index of GetQuestItemInfo: any bad one raises, with or without a dialog.
std::pair<std::string, int64_t> item_info_args(lua_State* L) {
    const std::optional<std::string> type = binding_abi::optional_string(L, 1);
    if (!type) object::raise(L, kInvalidItem);
    const int64_t index = coerced_index(L, 2, kInvalidItem);
    if (index < 1 || index > kMaxItemIndex) object::raise(L, kInvalidItem);
    std::string lowered = quarnel_bytes::ascii_lower(*type);
    static const QuestState kNoDialog{};
    if (!item_vec(kNoDialog, lowered)) object::raise(L, kInvalidItem);
    return {std::move(lowered), index};
}

int get_quest_item_info(lua_State* L) {
    const auto [type, index] = item_info_args(L);
    const std::optional<QuestItemView> line =
        from_dialog(L, std::optional<QuestItemView>(), [&](const QuestState& dialog) -> std::optional<QuestItemView> {
            if (const QuestItemView* found = item_at(*item_vec(dialog, type), uint64_t(index))) return *found;
            return std::nullopt;
        });
    if (!line) {
        push_text(L, "");
        push_text(L, kUnknownIcon);
        push_integer(L, 0);
        push_integer(L, 0);
        push_flag(L, true);
        return 5;
    }
    return push_item_line(L, *line);
}

int get_quest_item_link(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    const uint64_t index = char_stats::args::non_negative(L, 2);
    push_optional_text(L, from_dialog(L, std::optional<std::string>(),
                                      [&](const QuestState& dialog) -> std::optional<std::string> {
                                          const std::vector<QuestItemView>* items = item_vec(dialog, type);
                                          const QuestItemView* line = items ? item_at(*items, index) : nullptr;
                                          return line ? line->link : std::nullopt;
                                      }));
    return 1;
}

int get_reward_spell(lua_State* L) {
    return reward_spell_returns(L, from_dialog(L, std::optional<QuestRewardSpell>(),
                                               [](const QuestState& dialog) { return dialog.reward_spell; }));
}

// SelectActiveQuest and SelectAvailableQuest: the index goes to the game side unchecked.
int select_quest(lua_State* L) {
    const bool active = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const uint32_t index = char_stats::args::u32(L, 1);
    model::borrow_mut(L)->quest_selects.push_back(QuestSelect{active, index});
    return 0;
}

// AcceptQuest, DeclineQuest, CloseQuest and CompleteQuest.
template <QuestActionKind Kind>
int queue_action(lua_State* L) {
    model::borrow_mut(L)->quest_actions.push_back(QuestAction{Kind, 0});
    return 0;
}

int get_quest_background_material(lua_State* L) {
    push_optional_text(L, from_dialog(L, std::optional<std::string>(),
                                      [](const QuestState& dialog) { return dialog.background_material; }));
    return 1;
}

// The message of ERR_QUEST_MUST_CHOOSE: the stock text while the global is nil; a global that is
// no text raises. Reading a global may run Lua code (a metatable on the globals).
std::string must_choose_message(lua_State* L) {
    lua_getglobal(L, "ERR_QUEST_MUST_CHOOSE");
    const int at = lua_gettop(L);
    std::string message(kMustChoose);
    if (!lua_isnil(L, at)) {
        std::optional<std::string> text = binding_abi::optional_string(L, at);
        if (!text)
            object::raise(L, "bad global ERR_QUEST_MUST_CHOOSE (string expected, got " +
                                 std::string(luaL_typename(L, at)) + ")");
        message = std::move(*text);
    }
    lua_pop(L, 1);
    return message;
}

int quest_choose_reward_error(lua_State* L) {
    model::borrow_mut(L)->sound->sounds.push_back(sound::SoundRequest::kit("igQuestFailed"));
    std::string message = must_choose_message(L);
    std::vector<types::ScriptValue> args;
    args.emplace_back(std::move(message));
    tick::fire_event_into(L, "UI_ERROR_MESSAGE", std::move(args));
    return 0;
}

int confirm_accept_quest(lua_State* L) {
    counter::count_up(model::borrow_mut(L)->quest_confirms);
    return 0;
}

// The choice is 1-based as the script passed it; nothing, nil and 0 all choose the first reward.
int get_quest_reward(lua_State* L) {
    const uint32_t choice = lua_isnoneornil(L, 1) ? 0 : char_stats::args::u32(L, 1);
    const uint32_t payload = choice == 0 ? 0 : choice - 1;
    model::borrow_mut(L)->quest_actions.push_back(QuestAction{QuestActionKind::ChooseReward, payload});
    return 0;
}

}  // namespace quest_detail

const std::vector<QuestItemView>* item_vec(const QuestState& dialog, std::string_view type) {
    if (type == "required") return &dialog.required_items;
    if (type == "choice") return &dialog.choices;
    if (type == "reward") return &dialog.rewards;
    return nullptr;
}

const QuestItemView* item_at(const std::vector<QuestItemView>& items, uint64_t index) {
    if (index == 0 || index > items.size()) return nullptr;
    return &items[index - 1];
}

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

int push_item_line(lua_State* L, const QuestItemView& line) {
    using namespace quest_detail;
    push_text(L, line.name.value_or(""));
    push_optional_text(L, line.texture);
    push_integer(L, line.count);
    push_integer(L, line.quality);
    push_flag(L, line.usable);
    return 5;
}

int reward_spell_returns(lua_State* L, const std::optional<QuestRewardSpell>& spell) {
    using namespace quest_detail;
    if (!spell) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        return 3;
    }
    push_optional_text(L, spell->icon);
    push_optional_text(L, spell->name);
    push_flag(L, spell->tradeskill);
    return 3;
}

int64_t coerced_index(lua_State* L, int index, std::string_view message) {
    if (lua_gettop(L) < index || !lua_isnumber(L, index)) object::raise(L, message);
    return binding_abi::saturating_i64(lua_tonumber(L, index));
}

Step install(lua_State* L) {
    using namespace quest_detail;
    using K = QuestActionKind;
    // Flag 1 binds the greeting selection to the quests in progress, 0 to the offered ones.
    static constexpr std::array<FlaggedGlobal, 29> globals{{
        {"GetGreetingText", &text_getter<&QuestState::greeting_text>, -1},
        {"GetTitleText", &text_getter<&QuestState::title>, -1},
        {"GetQuestText", &text_getter<&QuestState::text>, -1},
        {"GetProgressText", &text_getter<&QuestState::text>, -1},
        {"GetRewardText", &text_getter<&QuestState::text>, -1},
        {"GetObjectiveText", &text_getter<&QuestState::objective_text>, -1},
        {"GetNumActiveQuests", &count_getter<&QuestState::active_titles>, -1},
        {"GetNumAvailableQuests", &count_getter<&QuestState::available_titles>, -1},
        {"GetNumQuestChoices", &count_getter<&QuestState::choices>, -1},
        {"GetNumQuestRewards", &count_getter<&QuestState::rewards>, -1},
        {"GetNumQuestItems", &count_getter<&QuestState::required_items>, -1},
        {"GetRewardMoney", &money_getter<&QuestState::reward_money>, -1},
        {"GetQuestMoneyToGet", &money_getter<&QuestState::required_money>, -1},
        {"IsQuestCompletable", &is_quest_completable, -1},
        {"GetActiveTitle", &title_getter<&QuestState::active_titles>, -1},
        {"GetAvailableTitle", &title_getter<&QuestState::available_titles>, -1},
        {"GetQuestItemInfo", &get_quest_item_info, -1},
        {"GetQuestItemLink", &get_quest_item_link, -1},
        {"GetRewardSpell", &get_reward_spell, -1},
        {"SelectActiveQuest", &select_quest, 1},
        {"SelectAvailableQuest", &select_quest, 0},
        {"AcceptQuest", &queue_action<K::Accept>, -1},
        {"DeclineQuest", &queue_action<K::Decline>, -1},
        {"CloseQuest", &queue_action<K::Close>, -1},
        {"CompleteQuest", &queue_action<K::Complete>, -1},
        {"GetQuestBackgroundMaterial", &get_quest_background_material, -1},
        {"QuestChooseRewardError", &quest_choose_reward_error, -1},
        {"ConfirmAcceptQuest", &confirm_accept_quest, -1},
        {"GetQuestReward", &get_quest_reward, -1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::quest

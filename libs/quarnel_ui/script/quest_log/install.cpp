// The quest log's functions: the readers answer from the stored log and its selected row (empty
// answers when the selection names no row), the verbs queue requests for the game side, which
// applies them and stores the next log. Each function copies what it answers out of one borrow of
// the model and pushes it afterwards; none runs interface code.
#include "quarnel_ui/script/quest_log/quest_log.hpp"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/party/state.hpp"
#include "quarnel_ui/script/quest/quest.hpp"

namespace quarnel_ui::script::quest_log {

namespace quest_log_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;
using quest::QuestItemView;
using quest::QuestLogDetail;
using quest::QuestLogEntryView;
using quest::QuestLogState;
using quest::push_text;

// An optional row argument: absent or nil gives none, anything else the binding's unsigned rule.
std::optional<uint32_t> optional_row(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    // An explicit 0 still counts as a given row: row_or_selected passes it to row_at, which finds
    // nothing, and the selection does not step in.
    return char_stats::args::u32(L, index);
}

// The row an optional argument names: the selected one when it is absent or nil.
const QuestLogEntryView* row_or_selected(const model::Model& model, std::optional<uint32_t> row) {
    // A given row that the log does not have yields null and is not replaced by the selected row.
    // The pointer refers into the stored log, so callers use it only inside their borrow.
    return row ? row_at(model.quest_log, *row) : selected_entry(model);
}

// The first result counts the rows shown, headers included; the second also counts quests under
// collapsed headers. One open header over 4 quests and one collapsed over 3 gives 6 rows and 7
// quests.
int get_num_entries(lua_State* L) {
    size_t rows = 0;
    uint32_t quests = 0;
    {
        const model::ModelRef model = model::borrow(L);
        rows = model->quest_log->entries.size();
        quests = model->quest_log->quest_count;
    }
    push_integer(L, int64_t(rows));
    push_integer(L, quests);
    return 2;
}

// Returns title, level, tag, header flag, collapsed flag and state. Both paths push exactly six
// values, so scripts can unpack the results the same way for a missing row.
int get_title(lua_State* L) {
    // Read before the model is borrowed, because a value that is no number raises here. Fractions
    // are cut off: 2.9 asks for row 2, and 0.5 becomes 0 and finds no row.
    const int64_t index = quest::coerced_index(L, 1, "Usage: GetQuestLogTitle(index)");
    std::optional<QuestLogEntryView> row;
    {
        const model::ModelRef model = model::borrow(L);
        // Zero and negative indices drop out while the value is still signed, before the cast to
        // unsigned.
        if (index >= 1)
            if (const QuestLogEntryView* found = row_at(model->quest_log, uint64_t(index))) {
                // Only the fields pushed below are copied. The objectives and the detail of this
                // copy stay empty, so a new result that needs them must be copied here as well.
                row.emplace();
                row->title = found->title;
                row->level = found->level;
                row->tag = found->tag;
                row->is_header = found->is_header;
                row->collapsed = found->collapsed;
                row->state = found->state;
            }
    }
    if (!row) {
        lua_pushnil(L);
        push_integer(L, 0);
        // With the nil title and the level 0 already pushed, four nils complete the six results.
        for (int i = 0; i < 4; ++i) lua_pushnil(L);
        return 6;
    }
    push_text(L, row->title);
    push_integer(L, row->level);
    push_optional_text(L, row->tag);
    push_flag(L, row->is_header);
    // The collapsed flag is reported for headers alone; a quest row answers false whatever its own
    // field holds.
    push_flag(L, row->is_header && row->collapsed);
    // Only the sign of the state reaches the script: 0 becomes nil, anything above it 1, anything
    // below it -1.
    if (row->state == 0)
        lua_pushnil(L);
    else
        push_integer(L, row->state > 0 ? 1 : -1);
    return 6;
}

int select_entry(lua_State* L) {
    const uint32_t row = char_stats::args::u32(L, 1);
    // Stored without a check against the log. A row past the end is caught later by
    // selected_entry, and the readers then give their empty answers.
    model::borrow_mut(L)->quest_log_selection = row;
    return 0;
}

int get_selection(lua_State* L) {
    // The raw stored number is returned, even when it names no row of the current log.
    const uint32_t row = model::borrow(L)->quest_log_selection;
    push_integer(L, row);
    return 1;
}

// Both texts stay empty when selected_detail finds nothing, so two strings are returned in every
// case.
int get_quest_text(lua_State* L) {
    std::string description;
    std::string objectives;
    {
        const model::ModelRef model = model::borrow(L);
        if (const QuestLogDetail* detail = selected_detail(*model)) {
            description = detail->description;
            objectives = detail->objectives_text;
        }
    }
    push_text(L, description);
    push_text(L, objectives);
    return 2;
}

int get_num_leader_boards(lua_State* L) {
    const std::optional<uint32_t> row = optional_row(L, 1);
    size_t count = 0;
    {
        const model::ModelRef model = model::borrow(L);
        // The count remains 0 when neither the argument nor the selection leads to a row.
        if (const QuestLogEntryView* entry = row_or_selected(*model, row)) count = entry->objectives.size();
    }
    push_integer(L, int64_t(count));
    return 1;
}

// Returns the text, kind and finished state of one objective, or a single nil when the row or the
// objective does not exist. The optional second argument replaces the selected row.
int get_leader_board(lua_State* L) {
    const uint64_t objective = char_stats::args::non_negative(L, 1);
    const std::optional<uint32_t> row = optional_row(L, 2);
    std::optional<quest::QuestLogObjectiveView> line;
    {
        const model::ModelRef model = model::borrow(L);
        if (const QuestLogEntryView* entry = row_or_selected(*model, row))
            if (objective >= 1 && objective <= entry->objectives.size()) line = entry->objectives[objective - 1];
    }
    if (!line) {
        lua_pushnil(L);
        return 1;
    }
    push_text(L, line->text);
    push_text(L, line->kind);
    // This result is a real Lua boolean, unlike the yes/no answers elsewhere here, which go
    // through push_flag.
    lua_pushboolean(L, line->finished ? 1 : 0);
    return 3;
}

// These two overloads let the single body of detail_count serve both kinds of field: the type of
// the member decides whether the answer is a list's length or a sum of copper.
uint64_t amount_of(const std::vector<QuestItemView>& items) { return items.size(); }
uint64_t amount_of(uint32_t copper) { return copper; }

// GetNumQuestLogRewards, GetNumQuestLogChoices, GetQuestLogRewardMoney, GetQuestLogRequiredMoney.
template <auto QuestLogDetail::*Field>
int detail_count(lua_State* L) {
    uint64_t amount = 0;
    {
        const model::ModelRef model = model::borrow(L);
        // Without a selected detail the amount stays 0, so a header or an empty selection reads as
        // no items and no money.
        if (const QuestLogDetail* detail = selected_detail(*model)) amount = amount_of((*detail).*Field);
    }
    push_integer(L, int64_t(amount));
    return 1;
}

// GetQuestLogChoiceInfo (flag 1) and GetQuestLogRewardInfo (flag 0).
int detail_item(lua_State* L) {
    // The flag bound at installation arrives as the closure's first upvalue; it selects both the
    // usage message and the list that is read.
    const bool choices = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const int64_t index = quest::coerced_index(
        L, 1, choices ? "Usage: GetQuestLogChoiceInfo(index)" : "Usage: GetQuestLogRewardInfo(index)");
    std::optional<QuestItemView> line;
    {
        const model::ModelRef model = model::borrow(L);
        if (const QuestLogDetail* detail = selected_detail(*model); detail && index >= 1)
            if (const QuestItemView* found = quest::item_at(choices ? detail->choices : detail->rewards, uint64_t(index)))
                line = *found;
    }
    // An item whose name is not known yet is answered like a missing line, with count 1 and
    // quality 0, even if its icon and count are stored. The dialog's GetQuestItemInfo differs: it
    // passes such a line on with an empty name.
    if (!line || !line->name) {
        lua_pushnil(L);
        lua_pushnil(L);
        push_integer(L, 1);
        push_integer(L, 0);
        lua_pushnil(L);
        return 5;
    }
    return quest::push_item_line(L, *line);
}

int get_item_link(lua_State* L) {
    const std::string type = cursor::args::text(L, 1);
    const uint64_t index = char_stats::args::non_negative(L, 2);
    std::optional<std::string> link;
    {
        const model::ModelRef model = model::borrow(L);
        const QuestLogDetail* detail = selected_detail(*model);
        // Stays null without a detail or for any type other than the two below, compared exactly.
        // "required" therefore has no list here, and the answer is nil.
        const std::vector<QuestItemView>* items = nullptr;
        if (detail && type == "choice") items = &detail->choices;
        if (detail && type == "reward") items = &detail->rewards;
        // The link is itself optional, so a line that exists but has no link also ends in nil.
        if (const QuestItemView* line = items ? quest::item_at(*items, index) : nullptr) link = line->link;
    }
    push_optional_text(L, link);
    return 1;
}

int is_current_quest_failed(lua_State* L) {
    bool failed = false;
    {
        const model::ModelRef model = model::borrow(L);
        // Only a negative state means failure; a missing row leaves the answer false.
        if (const QuestLogEntryView* entry = selected_entry(*model)) failed = entry->state < 0;
    }
    push_flag(L, failed);
    return 1;
}

// CollapseQuestHeader (flag 1) and ExpandQuestHeader (flag 0): the game side applies them.
int toggle_header(lua_State* L) {
    const bool collapse = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const uint32_t index = char_stats::args::u32(L, 1);
    // The stored log is not touched and the index is not checked; the row keeps its old collapsed
    // state until the game side stores a new log.
    model::borrow_mut(L)->quest_log_collapses.push_back(quest::QuestHeaderToggle{index, collapse});
    return 0;
}

int set_abandon_quest(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    const QuestLogEntryView* entry = selected_entry(*model);
    // The target is kept as a quest id and not as a row, so it still means the same quest after a
    // new log has moved the rows. Selecting a header or nothing clears it to 0, which stands for
    // no target.
    model->abandon_quest_id = entry && !entry->is_header ? entry->quest_id : 0;
    return 0;
}

int get_abandon_quest_name(lua_State* L) {
    std::string name;
    {
        const model::ModelRef model = model::borrow(L);
        const uint32_t id = model->abandon_quest_id;
        const std::vector<QuestLogEntryView>& entries = model->quest_log->entries;
        // Only the rows shown are searched, so a target under a collapsed header gives the empty
        // name.
        const auto found = std::find_if(entries.begin(), entries.end(), [id](const QuestLogEntryView& entry) {
            return !entry.is_header && entry.quest_id == id;
        });
        if (id != 0 && found != entries.end()) name = found->title;
    }
    push_text(L, name);
    return 1;
}

// GetAbandonQuestItems and IsUnitOnQuest: the log keeps nothing they could answer.
int answer_nil(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

// A target that left the log stays set: a later SetAbandonQuest replaces it.
int abandon_quest(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    const uint32_t id = model->abandon_quest_id;
    // in_log also accepts quests hidden under collapsed headers, so collapsing a header does not
    // block the request.
    if (id == 0 || !in_log(model->quest_log, id)) return 0;
    // Clearing the target along with the request means a second call queues nothing until
    // SetAbandonQuest names a quest again.
    model->abandon_quest_id = 0;
    model->quest_log_abandons.push_back(id);
    return 0;
}

// The seconds left of the running timers, in row order.
std::vector<int64_t> live_timers(const model::Model& model) {
    std::vector<int64_t> out;
    for (const QuestLogEntryView& entry : model.quest_log->entries)
        if (const std::optional<int64_t> left = live_seconds_left(entry, model.server_unix_time)) out.push_back(*left);
    return out;
}

int get_quest_timers(lua_State* L) {
    // The borrow is a temporary that ends with this statement, so the model is released before
    // anything is raised or pushed.
    const std::vector<int64_t> timers = live_timers(*model::borrow(L));
    // Each timer becomes one result, and Lua guarantees a C function only a small number of free
    // stack slots, so room is requested first. The size test comes before it because the count has
    // to fit an int.
    if (timers.size() > size_t(INT32_MAX) || !lua_checkstack(L, int(timers.size())))
        object::raise(L, "too many quest timers");
    for (const int64_t left : timers) push_integer(L, left);
    return int(timers.size());
}

// Maps a position in the results of GetQuestTimers back to a log row. If only rows 3 and 5 have
// running timers, timer 1 gives row 3 and timer 2 gives row 5.
int get_quest_index_for_timer(lua_State* L) {
    const uint64_t timer = char_stats::args::non_negative(L, 1);
    std::optional<size_t> row;
    {
        const model::ModelRef model = model::borrow(L);
        uint64_t seen = 0;
        const std::vector<QuestLogEntryView>& entries = model->quest_log->entries;
        // Timer 0 never enters the loop, and the first match ends it. The counter advances only
        // for rows with a running timer, in the same order and by the same test as live_timers;
        // changing one without the other would break the pairing.
        for (size_t i = 0; timer != 0 && i < entries.size() && !row; ++i)
            if (live_seconds_left(entries[i], model->server_unix_time) && ++seen == timer) row = i + 1;
    }
    if (!row) return answer_nil(L);
    push_integer(L, int64_t(*row));
    return 1;
}

int get_time_left(lua_State* L) {
    std::optional<int64_t> left;
    {
        const model::ModelRef model = model::borrow(L);
        if (const QuestLogEntryView* entry = selected_entry(*model)) left = seconds_left(*entry, model->server_unix_time);
    }
    if (!left) return answer_nil(L);
    // A timer that has run out answers 0 here as long as its row is selected, whereas
    // live_seconds_left drops it from the timer list. Nil is left for quests with no time to
    // report.
    push_integer(L, std::max<int64_t>(*left, 0));
    return 1;
}

int get_reward_spell(lua_State* L) {
    std::optional<quest::QuestRewardSpell> spell;
    {
        const model::ModelRef model = model::borrow(L);
        if (const QuestLogDetail* detail = selected_detail(*model)) spell = detail->reward_spell;
    }
    return quest::reward_spell_returns(L, spell);
}

// The selected row when it is a quest that may be shared; none otherwise.
const QuestLogEntryView* sharable_selection(const model::Model& model) {
    const QuestLogEntryView* entry = selected_entry(model);
    return entry && !entry->is_header && entry->sharable ? entry : nullptr;
}

int get_pushable(lua_State* L) {
    bool pushable = false;
    {
        const model::ModelRef model = model::borrow(L);
        const QuestLogEntryView* entry = selected_entry(*model);
        pushable = entry && entry->sharable;
    }
    push_flag(L, pushable);
    return 1;
}

int push_quest(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    // Without party members the call does nothing and reports nothing to the script.
    if (model->party->members.empty()) return 0;
    // The quest id is queued instead of the row, so the request does not depend on the row order
    // when the game side takes it.
    if (const QuestLogEntryView* entry = sharable_selection(*model)) model->quest_log_pushes.push_back(entry->quest_id);
    return 0;
}

int get_num_watches(lua_State* L) {
    const size_t count = model::borrow(L)->quest_watches.size();
    push_integer(L, int64_t(count));
    return 1;
}

bool watched(const model::Model& model, uint32_t quest_id) {
    // Watches are held as quest ids, which is why every function that takes a row first looks up
    // that row's id.
    return std::find(model.quest_watches.begin(), model.quest_watches.end(), quest_id) != model.quest_watches.end();
}

int is_watched(lua_State* L) {
    const uint32_t row = char_stats::args::u32(L, 1);
    bool yes = false;
    {
        const model::ModelRef model = model::borrow(L);
        if (const QuestLogEntryView* entry = row_at(model->quest_log, row)) yes = watched(*model, entry->quest_id);
    }
    push_flag(L, yes);
    return 1;
}

int add_watch(lua_State* L) {
    const uint32_t row = char_stats::args::u32(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    const QuestLogEntryView* entry = row_at(model->quest_log, row);
    // A missing row, a quest already watched and a full list are all ignored silently. The
    // duplicate test keeps each id in the list once, so the number of watches equals the number of
    // distinct ids.
    if (!entry || watched(*model, entry->quest_id) || model->quest_watches.size() >= kMaxQuestWatches) return 0;
    // Appending keeps the watches in the order they were added, the order GetQuestIndexForWatch
    // counts in.
    model->quest_watches.push_back(entry->quest_id);
    return 0;
}

int remove_watch(lua_State* L) {
    const uint32_t row = char_stats::args::u32(L, 1);
    const model::ModelMut model = model::borrow_mut(L);
    // Later watches move up by one: with ids 11, 22 and 33 watched, removing 22 makes 33 watch
    // number 2.
    if (const QuestLogEntryView* entry = row_at(model->quest_log, row)) std::erase(model->quest_watches, entry->quest_id);
    return 0;
}

// Goes from a watch's position to its quest id and from there to the row now showing that quest.
// With ids 11 and 22 watched and 22 shown in row 4, watch 2 gives 4.
int get_index_for_watch(lua_State* L) {
    const uint64_t watch = char_stats::args::non_negative(L, 1);
    std::optional<size_t> row;
    {
        const model::ModelRef model = model::borrow(L);
        if (watch >= 1 && watch <= model->quest_watches.size()) {
            const uint32_t id = model->quest_watches[watch - 1];
            const std::vector<QuestLogEntryView>& entries = model->quest_log->entries;
            // A watched quest under a collapsed header has no row, so the answer is nil although
            // the watch itself remains.
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [id](const QuestLogEntryView& entry) { return entry.quest_id == id; });
            if (found != entries.end()) row = size_t(found - entries.begin()) + 1;
        }
    }
    if (!row) return answer_nil(L);
    push_integer(L, int64_t(*row));
    return 1;
}

}  // namespace quest_log_detail

// The returned pointer refers into the log and lasts only until the log is replaced or its rows
// change. In a log of 5 rows, row 5 is entries[4], while 0 and 6 give null; testing 0 first keeps
// row - 1 from wrapping around.
const quest::QuestLogEntryView* row_at(const quest::QuestLogState& log, uint64_t row) {
    if (row == 0 || row > log.entries.size()) return nullptr;
    return &log.entries[row - 1];
}

// The selection is stored unchecked and may outlive the log it was made for, so it is checked
// against the current rows at each use.
const quest::QuestLogEntryView* selected_entry(const model::Model& model) {
    return row_at(model.quest_log, model.quest_log_selection);
}

const quest::QuestLogDetail* selected_detail(const model::Model& model) {
    const quest::QuestLogEntryView* entry = selected_entry(model);
    // Null covers two cases that callers treat alike: the selection names no row, or the row
    // carries no detail.
    return entry && entry->detail ? &*entry->detail : nullptr;
}

bool in_log(const quest::QuestLogState& log, uint32_t quest_id) {
    const bool shown = std::any_of(log.entries.begin(), log.entries.end(), [quest_id](const quest::QuestLogEntryView& e) {
        // Headers are skipped because their quest id is 0 and must not count as a quest.
        return !e.is_header && e.quest_id == quest_id;
    });
    // Ids hidden under collapsed headers count as present; set_quest_log relies on this to keep
    // their watches.
    return shown || std::find(log.collapsed_quest_ids.begin(), log.collapsed_quest_ids.end(), quest_id) !=
                        log.collapsed_quest_ids.end();
}

std::optional<int64_t> seconds_left(const quest::QuestLogEntryView& entry, std::optional<double> server_time) {
    // There is no time to report before the server clock is set, for an untimed quest, or for a
    // failed one.
    if (!server_time || entry.expires_at == 0 || entry.state < 0) return std::nullopt;
    // One second is taken off and the rest rounded down: an expiry of 1000 at server time 989.5
    // leaves 9.5, so 9. Rounding down matters near the end: at 999.5 the result is -1, where
    // cutting off the fraction would give 0 and keep the timer running.
    return binding_abi::saturating_i64(std::floor(double(entry.expires_at) - *server_time - 1.0));
}

std::optional<int64_t> live_seconds_left(const quest::QuestLogEntryView& entry, std::optional<double> server_time) {
    const std::optional<int64_t> left = seconds_left(entry, server_time);
    // A timer with 0 seconds left still counts as running; it ends at the first negative value.
    if (!left || *left < 0) return std::nullopt;
    return left;
}

Step install(lua_State* L) {
    using namespace quest_log_detail;
    // Flag 1 binds a pair's body to the choices or to collapsing, 0 to the rewards or expanding.
    static constexpr std::array<FlaggedGlobal, 33> globals{{
        {"GetNumQuestLogEntries", &get_num_entries, -1},
        {"GetQuestLogTitle", &get_title, -1},
        {"SelectQuestLogEntry", &select_entry, -1},
        {"GetQuestLogSelection", &get_selection, -1},
        {"GetQuestLogQuestText", &get_quest_text, -1},
        {"GetNumQuestLeaderBoards", &get_num_leader_boards, -1},
        {"GetQuestLogLeaderBoard", &get_leader_board, -1},
        {"GetNumQuestLogRewards", &detail_count<&QuestLogDetail::rewards>, -1},
        {"GetNumQuestLogChoices", &detail_count<&QuestLogDetail::choices>, -1},
        {"GetQuestLogRewardMoney", &detail_count<&QuestLogDetail::reward_money>, -1},
        {"GetQuestLogRequiredMoney", &detail_count<&QuestLogDetail::required_money>, -1},
        {"GetQuestLogChoiceInfo", &detail_item, 1},
        {"GetQuestLogRewardInfo", &detail_item, 0},
        {"GetQuestLogItemLink", &get_item_link, -1},
        {"IsCurrentQuestFailed", &is_current_quest_failed, -1},
        {"CollapseQuestHeader", &toggle_header, 1},
        {"ExpandQuestHeader", &toggle_header, 0},
        {"SetAbandonQuest", &set_abandon_quest, -1},
        {"GetAbandonQuestName", &get_abandon_quest_name, -1},
        {"GetAbandonQuestItems", &answer_nil, -1},
        {"AbandonQuest", &abandon_quest, -1},
        {"GetQuestTimers", &get_quest_timers, -1},
        {"GetQuestIndexForTimer", &get_quest_index_for_timer, -1},
        {"GetQuestLogTimeLeft", &get_time_left, -1},
        {"GetQuestLogRewardSpell", &get_reward_spell, -1},
        {"IsUnitOnQuest", &answer_nil, -1},
        {"GetQuestLogPushable", &get_pushable, -1},
        {"QuestLogPushQuest", &push_quest, -1},
        {"GetNumQuestWatches", &get_num_watches, -1},
        {"IsQuestWatched", &is_watched, -1},
        {"AddQuestWatch", &add_watch, -1},
        {"RemoveQuestWatch", &remove_watch, -1},
        {"GetQuestIndexForWatch", &get_index_for_watch, -1},
    }};
    // The array's length is written out, so a new function needs a new row and a higher count; a
    // surplus row does not compile. Rows marked -1 have bodies that read no upvalue.
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::quest_log

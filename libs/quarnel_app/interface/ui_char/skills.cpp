/*
 * Turns the player's skill slots into the skill panel's rows, announces risen and gained skills in
 * chat, and sends abandon requests to the server. feed_skills and watch_skill_ups read the same
 * fields but keep separate memos, one holding the rows last pushed and the other the raw values
 * last seen. Both memos are tied to the interpreter, so a new one is fed from the start. The skill
 * line catalog supplies names and the race and class rules that decide what is listed or
 * announced.
 */
#include "quarnel_app/interface/ui_char/skills.hpp"

#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_char {

namespace char_skills_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using quarnel_ui::script::skills::SkillEntry;

constexpr size_t kSkillSlots = 128;
// The race/class rule's flags.
constexpr uint32_t kListedAtZero = 0x1;
// Together with kMonoValue this makes up the 0x402 named in the log lines.
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kListedFromLevel = 0x4;
constexpr uint32_t kAbandonable = 0x20;
constexpr uint32_t kMonoValue = 0x400;

// The player's own object, marked changed since the calling system last ran or not.
struct Own {
    // Points into the world's object store and is null when there is no own player; it is fetched
    // anew on each run and not kept.
    const ObjectFields* fields = nullptr;
    bool changed = false;
};

Own own_player(engine::World& world) {
    Own own;
    for (auto [store] : world.query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>()) {
        own.fields = &store.fields;
        break;
    }
    // A second query is needed because the change filter would hide an unchanged player, whose
    // fields the callers still want.
    for ([[maybe_unused]] auto [e] :
         world.query<engine::Entity, engine::With<qnet::SelfPlayer>, engine::Changed<qnet::ObjectStore>>()) {
        own.changed = true;
        break;
    }
    return own;
}

template <class R>
bool resource_changed(const engine::World& w) {
    const engine::ResourceTicks* ticks = w.res_ticks<R>();
    return ticks && ticks->changed > w.last_run();
}

// Raw values by skill line. Temporary and permanent bonuses are left out, so gaining or losing a
// bonus is not taken for a skill-up.
std::map<uint16_t, uint16_t> skill_values(const ObjectFields& player) {
    std::map<uint16_t, uint16_t> values;
    for (size_t s = 0; s < kSkillSlots; ++s)
        if (const auto slot = player.player_skill(uint8_t(s)); slot && slot->skill_id != 0)
            values[slot->skill_id] = slot->value;
    return values;
}

// The chat lines of the skills that went up or were gained since the remembered values.
void announce(const quarnel_ui::script::UiScript& vm, ui_chat::feed::ChatLog* chat, const ObjectFields& player,
              const quarnel_formats::skill_lines::SkillLineCatalog* catalog, const std::map<uint16_t, uint16_t>& before,
              const std::map<uint16_t, uint16_t>& now) {
    // Goes through the present values only, so a skill that was dropped produces no line. Without
    // a catalog there are no names and nothing is announced.
    const uint8_t race = player.unit_race().value_or(0);
    const uint8_t klass = player.unit_class().value_or(0);
    for (const auto& [id, value] : now) {
        const auto old = before.find(id);
        // Only a rise passes: 149 to 150 goes on, while an equal or lower value is skipped.
        if (old != before.end() && old->second >= value) continue;
        const auto* line = catalog ? catalog->line(id) : nullptr;
        if (!line) continue;
        const bool announced = catalog->announces_skill_ups(id, race, klass);
        // A remembered value of 0 still counts as known, so going from 0 to 1 is a skill-up and
        // not a gain.
        if (old != before.end()) {
            if (!announced) {
                engine::log::debug("chat: skill-up silenced ({} {}→{}, the 0x402 gate)", line->name, old->second, value);
                continue;
            }
            engine::log::debug("chat: skill-up announced ({} {}→{})", line->name, old->second, value);
            if (chat) skill_line(vm, *chat, "ERR_SKILL_UP_SI", {std::string_view(line->name), int64_t(value)});
        } else {
            if (!announced) {
                engine::log::debug("chat: skill-gain silenced ({} at {}, the 0x402 gate)", line->name, value);
                continue;
            }
            engine::log::debug("chat: skill-gain announced ({} at {})", line->name, value);
            if (chat) skill_line(vm, *chat, "ERR_SKILL_GAINED_S", {std::string_view(line->name)});
        }
    }
}

}  // namespace char_skills_detail

// Builds the rows in slot order. A slot is dropped when its line, its rule for this race and class
// or its category is missing, or when the rule hides it.
SkillsState skill_rows(const quarnel_protocol::messages::update_object::fields::ObjectFields& player,
                       const quarnel_formats::skill_lines::SkillLineCatalog& catalog) {
    using namespace char_skills_detail;
    SkillsState state;
    const uint8_t race = player.unit_race().value_or(0);
    const uint8_t klass = player.unit_class().value_or(0);
    const uint32_t level = player.unit_level().value_or(0);
    for (size_t s = 0; s < kSkillSlots; ++s) {
        const auto slot = player.player_skill(uint8_t(s));
        if (!slot || slot->skill_id == 0) continue;
        const auto* line = catalog.line(slot->skill_id);
        if (!line) continue;
        const auto rule = catalog.race_class(slot->skill_id, race, klass);
        if (!rule) continue;
        const auto* category = catalog.category(line->category);
        if (!category || (rule->flags & kHidden) != 0) continue;
        // A skill at value 0 needs a reason to be listed: either the flag for it, or the level
        // flag with the level reached. With min_level 40 and only the level flag, it is left out
        // at level 39 and listed at 40.
        if (slot->value == 0 && (rule->flags & kListedAtZero) == 0 &&
            !((rule->flags & kListedFromLevel) != 0 && level >= rule->min_level))
            continue;
        SkillEntry row;
        row.name = line->name;
        row.category_name = category->name;
        row.description = line->description;
        row.skill_line_id = slot->skill_id;
        // The rank is the bare value; both bonuses go into fields of their own, read as signed
        // 16-bit numbers, so 65531 is -5.
        row.rank = slot->value;
        row.max_rank = slot->max_value;
        row.modifier = int16_t(slot->temp_bonus);
        row.rank_bonus = int16_t(slot->perm_bonus);
        row.min_level = rule->min_level;
        row.cost_type = rule->skill_cost_index;
        row.category_id = line->category;
        row.category_order = category->sort_order;
        row.single_rank = (rule->flags & kMonoValue) != 0;
        // The rule's flag is not enough by itself: a slot whose skill step is 0 cannot be
        // abandoned.
        row.abandonable = (rule->flags & kAbandonable) != 0 && slot->skill_step != 0;
        state.skills.push_back(std::move(row));
    }
    return state;
}

// Looks up the text for `key` with `args` filled in and pushes it as a skill event; if there is no
// such text, the chat log is left as it was.
void skill_line(const quarnel_ui::script::UiScript& vm, ui_chat::feed::ChatLog& chat, std::string_view key,
                const std::vector<quarnel_ui::strings::Arg>& args) {
    std::optional<std::string> text = ui_chat::feed::keyed(vm, key, args);
    if (!text) return;
    chat.push_event(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::Skill, std::move(*text)));
}

// Rebuilds the rows when the player's object or the catalog changed, or when this interpreter has
// none yet, and pushes them if they differ.
void feed_skills(engine::World& world, engine::Local<ui_script::VmMemo<SkillFeedMemo>> memo) {
    using namespace char_skills_detail;
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    SkillFeedMemo& m = memo->get(*vm);
    const auto* lines = world.res<ui_spellbook::SkillLines>();
    const Own own = own_player(world);
    if (!lines || !own.fields) return;
    if (m.rows && !own.changed && !resource_changed<ui_spellbook::SkillLines>(world)) return;
    SkillsState rows = skill_rows(*own.fields, lines->catalog);
    // The memo is empty until the first push, and empty is unequal even to a list without rows, so
    // a player with no skills is pushed once too.
    if (m.rows == rows.skills) return;
    // Copied before the move on the next line gives the rows away.
    m.rows = rows.skills;
    vm->set_skills(std::move(rows));
}

// Compares the values on each run with those remembered for the same character, without relying on
// change marks.
void watch_skill_ups(engine::World& world, engine::Local<ui_script::VmMemo<SkillWatchMemo>> memo) {
    using namespace char_skills_detail;
    const auto* self = world.res<qnet::SelfGuid>();
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    const Own own = own_player(world);
    if (!self || !self->guid || !own.fields || !vm) return;
    SkillWatchMemo& m = memo->get(*vm);
    std::map<uint16_t, uint16_t> values = skill_values(*own.fields);
    const uint64_t guid = *self->guid;
    if (!m.known) {
        // Waits for the first filled set of values. That set becomes the baseline, so skills the
        // character already has are not announced as gained.
        if (values.empty()) return;
    } else if (m.known->guid == guid) {
        if (m.known->values == values) return;
        const auto* lines = world.res<ui_spellbook::SkillLines>();
        announce(*vm, world.res_mut<ui_chat::feed::ChatLog>(), *own.fields, lines ? &lines->catalog : nullptr,
                 m.known->values, values);
    }
    vm->fire_event("SKILL_LINES_CHANGED", {});
    // Replaced last, because announce reads the old values from it.
    m.known = SkillWatchMemo::Known{guid, std::move(values)};
}

void drain_skill_abandons(engine::World& world) {
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    auto* commands = world.res_mut<net::NetCommands>();
    // Requests are taken even when there is no NetCommands resource; they are then only logged.
    // The panel's row goes away through feed_skills once the player's fields change, not here.
    for (const uint32_t id : vm->take_skill_abandons()) {
        engine::log::debug("ui_char: abandon skill line {}", id);
        if (commands) (void)commands->send(net::ClientCommand::make<net::ClientCommandKind::UnlearnSkill>(id));
    }
}

}  // namespace quarnel_app::ui_char

/*
 * Carries the trainer window between TrainerOpen and the interface scripts. On each run
 * feed_trainer logs refusals, applies a pending list reset, derives the service states again when
 * asked, and then builds a complete snapshot through resolve_service. It pushes that snapshot only
 * when something differs from the memos of the last push, so an unchanged window costs a
 * comparison and fires no event. drain_trainer carries the other direction: purchases become
 * client commands, and a close clears TrainerOpen, which a later feed run reports to the scripts.
 */
#include "quarnel_app/interface/ui_trainer/feed.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"
#include "quarnel_app/interface/ui_trainer/reeval.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_trainer {

namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_formats::skill_lines::SkillLineCatalog;
using quarnel_formats::spells::SpellCatalog;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::trainer::TrainerAbilityReq;

constexpr engine::log::Target kLog{"quarnel_app::ui_trainer"};

// Borrowed sources for resolving one snapshot. The members are references, one of them to a lookup
// that is local to feed_trainer, so a Resolve must not outlive the block that builds it.
struct Resolve {
    const SpellCatalog& spells;
    const SkillLineCatalog& lines;
    const std::set<uint32_t>& known;
    const quarnel_ui::strings::Lookup& strings;
    law::IconSources icons;
    uint32_t trainer_type = 0;
};

std::string ability_name(const SpellCatalog& spells, uint32_t id) {
    const auto* spell = spells.get(id);
    return spell ? spell->ranked_name() : fmt::format("Spell {}", id);
}

TrainerService resolve_service(const TrainerSpell& row, const Resolve& r) {
    // A listed spell may only be the teacher of another one; without a learned spell the listed id
    // stands for both. The taught id chooses the header group, while cost, name, rank, icon and
    // tooltip start from the listed id.
    const uint32_t taught = r.spells.learned_spell(row.spell).value_or(row.spell);
    const uint8_t state = law::normalised_state(row.state);
    TrainerService out;
    out.spell_id = row.spell;
    out.cost = row.cost;
    out.level_req = row.required_level;
    out.profession_cost = row.first_profession_rank ? 1 : 0;
    out.is_tradeskill = r.trainer_type == law::kTradeSkillTrainer;
    out.state = state;
    // Follows from the state alone, with no skill value compared here: an available or used
    // service counts as met, an unavailable one as unmet whatever the cause.
    out.skill_req_met = state != law::kStateUnavailable;
    if (row.required_skill != 0) {
        const auto* line = r.lines.line(row.required_skill);
        out.skill_req = line ? line->name : fmt::format("Skill {}", row.required_skill);
        out.skill_req_value = row.required_skill_value;
    }
    // Zero marks an unused slot. The remaining requirements keep the order previous, required,
    // extra, and each is marked by whether the player knows that exact spell id.
    for (const uint32_t ability : {row.previous_spell, row.required_spell, row.extra})
        if (ability != 0) out.ability_reqs.push_back(TrainerAbilityReq{ability_name(r.spells, ability), r.known.contains(ability)});
    if (const auto* spell = r.spells.get(row.spell)) {
        out.name = spell->name;
        out.rank = spell->rank;
    }
    const law::ServiceGroup group = law::service_group(row.spell, taught, r.trainer_type, state, r.spells, r.lines, r.strings);
    if (group.id == 0)
        engine::log::debug(kLog, "ui_trainer: trainer spell {} (teaches {}) has no skill line — dropped from the tree",
                           row.spell, taught);
    // The group id is signed, so the known-talents group -1 is stored as 4294967295. Group 0 is
    // stored as well: the row stays in the snapshot and is only logged here.
    out.skill_line_id = static_cast<uint32_t>(group.id);
    out.skill_line = group.name;
    out.icon = law::service_icon(row.spell, r.trainer_type, r.icons);
    out.tooltip = packed_tooltip(law::service_tooltip(row.spell, r.spells));
    return out;
}

// The open window as the interface stores it; the interface builds the groups itself.
TrainerState snapshot_of(const TrainerOpen& window, const Resolve& r) {
    TrainerState state;
    state.kind = window.trainer_type;
    state.greeting = window.greeting;
    state.services.reserve(window.services.size());
    for (const TrainerSpell& row : window.services) state.services.push_back(resolve_service(row, r));
    return state;
}

// Null for a missing index, guid 0, a guid the index does not hold, or an entity without an object
// store; callers need only the one check.
const qnet::ObjectStore* store_of(const ReEvalInputs& in, uint64_t guid) {
    if (!in.index || guid == 0) return nullptr;
    const auto entity = (*in.index)->find(guid);
    if (!entity) return nullptr;
    const auto store = in.stores.get(*entity);
    return store ? &std::get<0>(*store) : nullptr;
}

reeval::PlayerView player_view(const ReEvalInputs& in, const ui_action::PlayerActions& actions) {
    reeval::PlayerView view;
    const uint64_t pet_guid = in.pet_bar ? (*in.pet_bar)->pet_guid : 0;
    const qnet::ObjectStore* pet = store_of(in, pet_guid);
    // The bar's spells count only when the pet's own object is found, so spells and fields
    // describe the same pet or are both absent. A non-null pet also implies a non-zero guid and
    // hence a present pet bar, which is what permits the dereference.
    reeval::fill_pet(view, pet ? std::span<const uint32_t>((*in.pet_bar)->spells) : std::span<const uint32_t>{},
                     pet ? &pet->fields : nullptr);
    view.known_spells = actions.known_spells;
    const qnet::ObjectStore* self = nullptr;
    for (auto [entity, store] : in.player) {
        (void)entity;
        self = &store;
        break;
    }
    // Without a local player entity the fields are null, while the known spells set above still
    // stand.
    reeval::fill_player(view, self ? &self->fields : nullptr);
    return view;
}

// Reads every new field change; those of the local player that feed the service states ask for a
// re-derivation while a trainer is open.
bool fields_call_for_rederive(ReEvalInputs& in, bool trainer_open) {
    std::optional<engine::Entity> self;
    for (auto [entity, store] : in.player) {
        (void)store;
        self = entity;
        break;
    }
    bool raise = false;
    // The loop has no early exit: changes that arrive while no trainer is open are read and
    // discarded here, not left to raise the flag for a trainer opened later.
    for (const qnet::FieldChanged* change : in.changes.read())
        if (self && trainer_open && change->entity == *self && reeval::concerns_services(*change)) raise = true;
    return raise;
}

void fire(UiScript& ui, const char* event, const std::string& name) {
    ui.fire_event(event, {quarnel_ui::script::types::ScriptValue(name)});
}

// The events of a push; the show and update events carry the trainer's name (empty while unknown).
// On a switch the close the old window asked for (its closing handlers ask for one) is forgotten, so
// it does not close the new trainer; a window that opens fresh keeps any close asked in its frame.
void fire_push_events(UiScript& ui, bool switched, bool was_pushed, bool now_open, const std::string& name) {
    // The three cases exclude each other. A switch is a close followed by a show, a window that
    // stays open gets an update, and one that vanished gets a close. If none was pushed and none
    // is open, nothing fires.
    if (switched) {
        ui.fire_event("TRAINER_CLOSED", {});
        fire(ui, "TRAINER_SHOW", name);
        (void)ui.take_trainer_close();
    } else if (was_pushed) {
        if (now_open) fire(ui, "TRAINER_UPDATE", name);
        else ui.fire_event("TRAINER_CLOSED", {});
    } else if (now_open) {
        fire(ui, "TRAINER_SHOW", name);
    }
}

void log_refusals(const std::vector<uint32_t>& codes) {
    for (const uint32_t code : codes) engine::log::info(kLog, "ui_trainer: {} (code {})", failure_text(code), code);
}

// The spell tooltip subjects of the snapshot's services, the pet's apart, ascending and unique.
TrainerTooltipSubjects tooltip_subjects_of(const std::optional<TrainerState>& now) {
    TrainerTooltipSubjects tips;
    if (now)
        for (const TrainerService& s : now->services) {
            const auto subject = s.tooltip_subject();
            if (subject.is_spell) (subject.pet_book ? tips.pet_spells : tips.tooltip_spells).push_back(subject.id);
        }
    // Sorting must come first, because std::unique removes only neighbouring duplicates: 7, 3, 7
    // becomes 3, 7, 7 and then 3, 7. The fixed order also lets feed_trainer compare the lists
    // without a reordered service list counting as a change.
    for (auto* list : {&tips.tooltip_spells, &tips.pet_spells}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return tips;
}

}  // namespace

std::string_view failure_text(uint32_t code) {
    switch (code) {
        case 1: return "Not enough money for trainer service";
        case 2: return "Not enough skill points for trainer service";
        default: return "Trainer service unavailable";
    }
}

uint64_t packed_tooltip(const law::TooltipSubject& subject) {
    // The id is widened before the shift, since shifting a 32-bit value by 32 is undefined. Pet
    // spell 5 packs to 0x500000101, plain spell 5 to 0x500000001 and item 5 to 0x500000000.
    uint64_t packed = uint64_t(subject.id) << 32;
    if (subject.kind == law::TooltipSubject::Kind::Spell) {
        packed |= 1;
        if (subject.pet) packed |= 0x100;
    }
    return packed;
}

void feed_trainer(ScriptHost vm, engine::ResMut<TrainerOpen> open, TrainerCatalogs catalogs, ReEvalInputs inputs,
                  engine::ResMut<TrainerErrors> errors, Commands commands,
                  engine::ResMut<TrainerTooltipSubjects> subjects, engine::Local<TrainerMemos> memos) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    // These are references into the system's Local, so the assignments at the end of the function
    // become what the next run compares against.
    std::optional<TrainerState>& pushed = memos->state.get(ui);
    std::optional<std::pair<bool, uint64_t>>& pushed_open = memos->open.get(ui);
    std::optional<std::string>& pushed_name = memos->name.get(ui);

    // Emptying the list while handing it over logs each refusal once. This stands before the
    // catalog check, so refusals are logged even when the catalogs are absent.
    if (!errors.get().codes.empty()) log_refusals(std::exchange(errors.edit().codes, {}));

    // Leaving here keeps both pending flags raised, so the reset and the re-derivation happen on
    // the first run that has both catalogs.
    if (!catalogs.spells || !catalogs.lines) return;
    const SpellCatalog& spells = (*catalogs.spells)->catalog;
    const SkillLineCatalog& lines = (*catalogs.lines)->catalog;

    if (open.get().list_reset_pending) {
        ui.reset_trainer_list_state(open.get().trainer_type);
        open.edit().list_reset_pending = false;
    }
    const bool is_open = open.get().trainer.has_value();
    // The call stands first in the condition so that field changes are read even when the flag is
    // already raised; swapping the operands would skip the reading.
    if (fields_call_for_rederive(inputs, is_open) && !open.get().rederive_pending) open.edit().rederive_pending = true;

    bool rederived = false;
    // Must precede the snapshot, which reads the states this writes into the window's services.
    // The flag is lowered only while a trainer is open.
    if (is_open && open.get().rederive_pending) {
        TrainerOpen& edit = open.edit();
        edit.rederive_pending = false;
        reeval::re_derive_all(edit.services, edit.trainer_type, spells, lines, player_view(inputs, *catalogs.actions));
        rederived = true;
    }

    // Null when the command resource is absent; the icon and name lookups below are handed the
    // pointer either way.
    qnet::NetCommands* sender = commands ? &(*commands).bypass_change_detection() : nullptr;
    const TrainerOpen& window = open.get();
    std::optional<TrainerState> now;
    if (is_open) {
        const quarnel_ui::strings::Lookup strings = ui_tooltip::global_strings(ui);
        const Resolve r{spells,
                        lines,
                        catalogs.actions->known_spells,
                        strings,
                        law::IconSources{spells, catalogs.displays ? &**catalogs.displays : nullptr, *catalogs.items, sender},
                        window.trainer_type};
        now = snapshot_of(window, r);
    }

    // Published before the early return below, so the lists follow the window even when nothing is
    // pushed. A closed window yields empty lists.
    if (TrainerTooltipSubjects tips = tooltip_subjects_of(now); tips != subjects.get()) subjects.edit() = std::move(tips);

    // The name may arrive later than the list. The window is then shown with an empty name first,
    // and the differing memo brings a TRAINER_UPDATE once it resolves.
    std::optional<std::string> name;
    if (window.trainer && catalogs.names) name = (*catalogs.names)->resolve_unit(*window.trainer, nullptr, sender);

    // Compares guids because two trainers can offer equal snapshots: last pushed (true, 0xA) and
    // now 0xB is a switch, while (false, 0) before 0xB is a fresh opening.
    const bool switched = pushed_open && pushed_open->first && window.trainer && pushed_open->second != *window.trainer;
    // A re-derivation pushes even when the states come out equal, so the scripts still get their
    // update event.
    if (pushed == now && !switched && !rederived && pushed_name == name) return;

    // The snapshot goes in before the events, so handlers that read it see the new window. The
    // memos are overwritten last because the event choice still needs the old one, and moving the
    // snapshot out ends its use here.
    ui.set_trainer(now);
    fire_push_events(ui, switched, pushed.has_value(), now.has_value(), name.value_or(std::string{}));
    pushed = std::move(now);
    pushed_open = std::pair{window.trainer.has_value(), window.trainer.value_or(0)};
    pushed_name = std::move(name);
}

void drain_trainer(ScriptHost vm, engine::ResMut<TrainerOpen> open, Commands commands) {
    if (!vm) return;
    UiScript& ui = (*vm).bypass_change_detection();
    // Copied once, so all purchases of this run go to the same trainer. Purchases are handled
    // before the close, so buying and closing within one frame still sends the purchase.
    const std::optional<uint64_t> trainer = open.get().trainer;
    for (const uint32_t spell : ui.take_trainer_buys()) {
        if (!trainer) {
            engine::log::debug(kLog, "ui_trainer: BuyTrainerService(spell {}) with no open trainer — ignored", spell);
            // A purchase without an open trainer is dropped, not kept for the next window.
            continue;
        }
        engine::log::debug(kLog, "ui_trainer: buy service (trainer {:#x}, spell {})", *trainer, spell);
        if (commands)
            (void)(*commands).bypass_change_detection().send(
                qnet::ClientCommand::make<qnet::ClientCommandKind::TrainerBuySpell>(*trainer, spell));
    }
    // Only local state is cleared; the closing event comes from feed_trainer, when it finds no
    // trainer where its memo still holds a snapshot.
    if (ui.take_trainer_close()) {
        engine::log::debug(kLog, "ui_trainer: client-side close (no packet)");
        open.edit().clear();
    }
}

}  // namespace quarnel_app::ui_trainer

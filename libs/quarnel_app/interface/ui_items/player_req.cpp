/*
 * Runs two feeds into the interface's script host. The first builds a snapshot of the player's
 * skills, race, class, reputation ranks, dual wielding, level, proficiencies and honor rank, and
 * pushes it when a source has changed and the result differs from the last push. The second pushes
 * the random-property table once both of its catalogs are loaded. Each system looks up the host,
 * wraps it in a port and hands that to its run function. What was pushed is remembered per
 * interpreter session, so a reloaded interface is filled again.
 */
#include "quarnel_app/interface/ui_items/player_req.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/skill_snapshot.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_items::feed {

namespace req_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

constexpr std::string_view kReqFeed = "feed_player_req";
constexpr uint32_t kDualWieldEffect = 40;
// The lowest total standing that ranks as kExalted; standing_rank tests it before it turns to
// rung_of_total.
constexpr int64_t kExaltedFloor = 42000;
constexpr uint8_t kExalted = 7;

// A resource exists and was changed since this system last ran.
template <class R>
bool resource_changed(const engine::World& w) {
    // A resource without ticks does not exist and counts as unchanged.
    const engine::ResourceTicks* ticks = w.res_ticks<R>();
    return ticks && ticks->changed > w.last_run();
}

// The skill's value with its permanent bonus (the high half of the bonus field, signed), within
// the unsigned range.
uint32_t skill_value(uint16_t current, uint16_t permanent_bonus) {
    // The bonus arrives unsigned, so 0xFFFB has to be read as -5: a value of 300 gives 295, while
    // 3 would give -2 and is clamped to 0. Without the signed cast the first case would give
    // 65831.
    const int64_t v = int64_t(current) + int64_t(int16_t(permanent_bonus));
    return uint32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<uint32_t>::max()));
}

// Only a spell's first effect is tested, and known ids without a catalog row are skipped.
bool knows_dual_wield(const std::set<uint32_t>& known, const quarnel_formats::spells::SpellCatalog& spells) {
    return std::ranges::any_of(known, [&](uint32_t id) {
        const auto* row = spells.get(id);
        return row && row->effect_kinds[0] == kDualWieldEffect;
    });
}

// Yields the first entity marked as the player, or null. The pointer reaches into that entity's
// store, so use it within the run and do not keep it.
const ObjectFields* own_fields(engine::World& w) {
    for (auto [store] : w.query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>()) return &store.fields;
    return nullptr;
}

bool own_store_changed(engine::World& w) {
    for ([[maybe_unused]] auto [e] :
         w.query<engine::Entity, engine::With<qnet::SelfPlayer>, engine::Changed<qnet::ObjectStore>>())
        return true;
    return false;
}

// The installed script host as the feeds' port.
class VmPort final : public ReqPort {
public:
    // The port owns nothing. The feeds build one on the stack for each run, so the pointer is not
    // held beyond the run that looked the host up.
    explicit VmPort(quarnel_ui::script::UiScript& vm) : vm_(&vm) {}
    // The memos are looked up through the port, and this number is what tells a reloaded interface
    // from the one last pushed to.
    uint64_t session() const override { return vm_->session(); }
    void set_player_req_state(PlayerReqState state) override { vm_->set_player_req_state(std::move(state)); }
    void set_random_properties(std::map<uint32_t, RandomPropertyView> properties) override {
        vm_->set_random_properties(std::move(properties));
    }

private:
    quarnel_ui::script::UiScript* vm_;
};

}  // namespace req_detail

uint8_t standing_rank(int64_t standing) {
    // A total of 42000 gives 7 here; 41999 is left to rung_of_total.
    return standing >= req_detail::kExaltedFloor ? req_detail::kExalted : target::relations::rung_of_total(standing);
}

PlayerReqState player_req_state(const req_detail::ObjectFields& player, const ReqSources& from) {
    using namespace req_detail;
    PlayerReqState r;
    // Empty slots carry skill id 0 and are left out. If two slots name the same skill, the later
    // one wins.
    for (size_t i = 0; i < spell::kSkillSlots; ++i)
        if (const auto slot = player.player_skill(uint8_t(i)); slot && slot->skill_id != 0)
            r.skills[slot->skill_id] = skill_value(slot->value, slot->perm_bonus);
    const uint8_t race = player.unit_race().value_or(0), klass = player.unit_class().value_or(0);
    r.race = race;
    r.klass = klass;
    if (from.factions) {
        const auto* standings = from.reputations ? &from.reputations->entries : nullptr;
        for (const auto& [id, info] : from.factions->reputation_factions()) {
            // This has to come before the cast below: -1 as size_t would be a huge index, and the
            // faction would be listed with its base standing alone.
            if (info->reputation_index < 0) continue;
            const auto index = size_t(info->reputation_index);
            // A missing list, or one too short for the index, counts as nothing earned, so the
            // faction still gets a rank from its base.
            const int64_t earned = standings && index < standings->size() ? (*standings)[index].standing : 0;
            // The list's standing leaves out the base for race and class, so the two are added
            // before ranking: 40000 earned on a base of 3000 makes 43000 and ranks 7, although the
            // earned part alone falls short of 42000.
            r.reputations[id] = standing_rank(earned + info->base_for(race, klass));
        }
    }
    // Without either the known spells or the spell catalog the answer is false.
    r.dual_wield = from.spells && from.known_spells && knows_dual_wield(*from.known_spells, *from.spells);
    r.level = player.unit_level().value_or(0);
    if (from.proficiencies)
        r.proficiencies = std::map<uint32_t, uint32_t>(from.proficiencies->by_class.begin(),
                                                       from.proficiencies->by_class.end());
    r.honor_rank = player.player_honor_rank().value_or(0);
    return r;
}

std::map<uint32_t, RandomPropertyView> random_property_views(
    const quarnel_formats::item_random_properties::RandomPropertyCatalog& properties,
    const quarnel_formats::item_visuals::EnchantCatalog& enchants) {
    std::map<uint32_t, RandomPropertyView> out;
    for (const auto& [id, row] : properties.iter()) {
        // A row whose enchantments give no lines still gets a view with its suffix.
        RandomPropertyView view{row.suffix, {}};
        // The loop variable is a mutable reference so that the name can be moved into the view
        // instead of copied.
        for (items::EnchantView& line : items::random_property_lines(row, &enchants))
            view.enchants.push_back({line.slot, line.negative, std::move(line.name), uint32_t(line.charges), line.remaining_ms});
        out[id] = std::move(view);
    }
    return out;
}

void run_player_req(engine::World& w, PlayerReqFeedState& state, ReqPort& port) {
    using namespace req_detail;
    auto [memo, reset] = state.memo.get_reset(port);
    const auto* factions = w.res<target::relations::Factions>();
    const auto* spells = w.res<ui_action::Spells>();
    // These are the sources player_req_state reads, plus the interpreter reset. A new source must
    // be added here as well, or its changes would leave the gate closed and the interface with an
    // old state.
    const std::array<ui_script::gate::TraceInput, 7> inputs{{
        {"vm_reset", reset},
        {"self", own_store_changed(w)},
        {"proficiencies", resource_changed<qnet::Proficiencies>(w)},
        {"reputations", resource_changed<qnet::Reputations>(w)},
        {"factions", factions && resource_changed<target::relations::Factions>(w)},
        {"actions", resource_changed<ui_action::PlayerActions>(w)},
        {"spells", spells && resource_changed<ui_action::Spells>(w)},
    }};
    ui_script::gate::trace(kReqFeed, inputs);
    const ui_script::gate::Gate gate(std::ranges::any_of(inputs, &ui_script::gate::TraceInput::changed));
    if (gate.closed()) return;
    const ObjectFields* player = own_fields(w);
    // Without the player's object the last pushed state stays in place, and the memo with it.
    if (!player) return;
    const auto* actions = w.res<ui_action::PlayerActions>();
    PlayerReqState built = player_req_state(*player, {w.res<qnet::Proficiencies>(), w.res<qnet::Reputations>(),
                                                      factions ? &factions->catalog : nullptr,
                                                      actions ? &actions->known_spells : nullptr,
                                                      spells ? &spells->catalog : nullptr});
    // An open gate means only that some source changed. A store update that touches none of the
    // fields read here builds an equal state, and nothing is pushed.
    if (memo == built) return;
    ui_script::gate::audit(gate, kReqFeed, "the player-requirement state");
    // Copied before the move in the next line; in the other order the memo would take a moved-from
    // state and later comparisons would be wrong.
    memo = built;
    port.set_player_req_state(std::move(built));
}

void run_random_properties(engine::World& w, RandomPropertyFeedState& state, ReqPort& port) {
    // A reference into the per-session state, so the assignment at the end of the function is what
    // later runs see.
    bool& pushed = state.pushed.get(port);
    if (pushed) return;
    const auto* properties = w.res<entities::RandomProperties>();
    const auto* enchants = w.res<entities::Enchants>();
    // The table goes to the interface once per VM, so it waits for both catalogs: pushed without
    // the enchantments, its suffixes would never get their lines.
    if (!properties || !enchants) return;
    std::map<uint32_t, RandomPropertyView> views = random_property_views(properties->catalog, enchants->catalog);
    const auto with_lines = std::ranges::count_if(views, [](const auto& v) { return !v.second.enchants.empty(); });
    // Logged before the views are moved into the port, since their size can no longer be relied on
    // afterwards.
    engine::log::info("random-property table: {} rows pushed, {} with enchant lines", views.size(), with_lines);
    port.set_random_properties(std::move(views));
    // Set only after the push, so a run that returned early for want of a catalog is tried again.
    pushed = true;
}

// The state lives across runs while the host is looked up afresh each time; with no host installed
// the run ends before touching the state.
void feed_player_req(engine::World& world, engine::Local<PlayerReqFeedState> state) {
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    req_detail::VmPort port(*vm);
    run_player_req(world, *state, port);
}

void feed_random_properties(engine::World& world, engine::Local<RandomPropertyFeedState> state) {
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    req_detail::VmPort port(*vm);
    run_random_properties(world, *state, port);
}

}  // namespace quarnel_app::ui_items::feed

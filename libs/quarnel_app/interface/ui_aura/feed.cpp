/*
 * Keeps the script host's view of auras in step with the game. On each run of feed_auras the
 * player's aura slots are filtered, matched against a cache that remembers when each was first
 * seen, turned into display states and handed to the host together with the tracking ability.
 * Events go out only when that list or the tracking ability differs from a memo, or when the unit
 * feed returns tokens for other units. Cancel requests travel the opposite way, from the host to
 * the network commands. Ending the session empties the host's auras, the cache and the recorded
 * durations.
 */
#include "quarnel_app/interface/ui_aura/feed.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/duration.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_aura {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;

// The interface's buff buttons: helpful auras count from 0, harmful ones from 16.
constexpr size_t kFirstDebuffButton = 16;

const SpellCatalog* catalog_of(const AuraTables& tables) { return tables.spells ? &(*tables.spells)->catalog : nullptr; }

// The player's aura as the interface shows it.
AuraState player_aura(const CachedAura& cached, const ui_action::Spells* spells, const AuraDurations* durations,
                      double real_now, double script_now) {
    const SpellDisplay* row = spells ? spells->get(cached.spell_id) : nullptr;
    AuraState a = unit_aura_state(spells ? &spells->catalog : nullptr,
                                  {cached.slot, cached.spell_id, cached.applications, cached.flags});
    // Two clocks meet here: `seen_at` was stamped on the app clock, while the resulting expiry is
    // read against the script clock, so both current times are passed. A slot without a recorded
    // duration passes null.
    const auto [duration, expires_at] =
        join_duration(durations ? durations->find(cached.slot) : nullptr, cached.seen_at, real_now, script_now);
    a.duration = duration;
    a.expires_at = expires_at;
    // Uses the cancelable flag and the expiry worked out above, so it has to come last. An unknown
    // spell passes null for both the spell and its duration row.
    a.until_cancelled =
        until_cancelled(row, row ? spells->durations.get(row->duration_id) : nullptr, a.cancelable, expires_at);
    return a;
}

// Duration and expiry are left out on purpose of the comparison: a change in timing alone does not
// count as a changed aura list.
AuraProjection project(const AuraState& a) { return {a.spell_id, a.applications, a.cancelable, a.dispel_type}; }

// Whether the frame's list or tracking ability differs from the memo's; the memo takes the new ones.
bool changed_against(AuraFeedMemo& memo, const std::vector<AuraState>& auras, const std::optional<TrackingState>& tracking) {
    // Call this once per feed: it overwrites the memo, so a second call with the same input
    // returns false. Projections compare in order, so the same auras in another sequence count as
    // a change.
    std::vector<AuraProjection> projection;
    projection.reserve(auras.size());
    for (const AuraState& a : auras) projection.push_back(project(a));
    // An unprimed memo reports a change even when the player has no auras, so the interface gets
    // its first events.
    bool changed = !memo.primed || projection != memo.projection;
    if (!changed) {
        // Presence is compared before the spell id, because the memo stores 0 as the id when
        // nothing is tracked.
        if (tracking.has_value() != memo.tracking_present) changed = true;
        else if (tracking && tracking->spell_id != memo.tracking_spell) changed = true;
    }
    memo.projection = std::move(projection);
    memo.tracking_present = tracking.has_value();
    memo.tracking_spell = tracking ? tracking->spell_id : 0;
    memo.primed = true;
    return changed;
}

// Asks the interface what its buff button shows.
std::string probe_button(UiScript& host, size_t button) {
    const std::string name = fmt::format("BuffButton{}", button);
    const std::string code = fmt::format(
        "local b = getglobal(\"{0}\") if not b then return \"no such button\" end "
        "local d = getglobal(\"{0}Duration\") local t = d and d:GetText() or \"\" "
        "return string.format(\"shown=%s draws %q\", tostring(b:IsShown()), t or \"\")",
        name);
    // A script error becomes the returned text, so a failing probe shows up in its trace line and
    // does not stop the trace.
    auto r = host.eval_string(code);
    return r ? *r : fmt::format("<lua error: {}>", r.error().message);
}

// Expects `auras` to have been built from `cache` in the same order, since both are read with one
// index; the loop stops at the shorter of the two.
void periodic_trace(UiScript& host, const std::vector<AuraState>& auras, const PlayerAuraCache& cache,
                    double real_now, double script_now) {
    engine::log::info("ui_aura: aura trace: {} aura(s), GetTime()={:.2f} app clock={:.2f} (skew {:+.2f})", auras.size(),
                      script_now, real_now, script_now - real_now);
    size_t helpful = 0, harmful = 0;
    for (size_t i = 0; i < auras.size() && i < cache.auras.size(); ++i) {
        const AuraState& a = auras[i];
        const CachedAura& c = cache.auras[i];
        // Each kind has its own counter. Helpful, harmful, helpful, harmful in cache order gives
        // buttons 0, 16, 1 and 17.
        const size_t button = a.helpful ? helpful++ : kFirstDebuffButton + harmful++;
        // An expiry of 0 means no known end and prints as permanent; otherwise the script clock is
        // subtracted, as the expiry is on that clock.
        const std::string left = a.expires_at > 0 ? fmt::format("{:.1f}s", a.expires_at - script_now) : "permanent";
        engine::log::info("ui_aura:   slot {:>2}  spell {:>5}  {:<26}  BuffButton{:<2}  app left {:<10}  lua {}", c.slot,
                          c.spell_id, name_or_unknown(a.name), button, left, probe_button(host, button));
    }
}

void player_dump(const PlayerAuraCache& cache, const std::vector<AuraState>& auras) {
    engine::log::info("ui_aura: aura dump: {} aura(s) on the player bar", cache.auras.size());
    // Walks the cache, not the display list, so a cached aura without a matching state is still
    // logged, under a placeholder name.
    for (size_t i = 0; i < cache.auras.size(); ++i) {
        const CachedAura& c = cache.auras[i];
        const char* name = i < auras.size() ? name_or_unknown(auras[i].name) : "<unknown spell>";
        engine::log::info("ui_aura:   slot {:>2}  spell {:>5}  {:<26}  {:<6}  flags {:#06b}", c.slot, c.spell_id, name,
                          c.slot < kFirstHarmfulSlot ? "buff" : "debuff", c.flags);
    }
}

void target_dump(std::span<const AuraState> auras) {
    engine::log::info("ui_aura: aura dump: {} aura(s) on the target rows", auras.size());
    for (const AuraState& a : auras)
        engine::log::info("ui_aura:   spell {:>5}  {:<26}  {:<6}  {}", a.spell_id, name_or_unknown(a.name),
                          a.helpful ? "buff" : "debuff", a.dispel_type ? *a.dispel_type : std::string("-"));
}

}  // namespace

// Works in two passes whose order matters. If slot 3 changes from spell 100 to spell 200, the
// first pass erases the old pair, so the second finds no slot 3 and appends a fresh entry with a
// new time. Without the erase, the slot would match and keep spell 100 with its old time.
void reconcile(PlayerAuraCache& cache, std::span<const AuraSlot> shown, double real_now) {
    std::erase_if(cache.auras, [&](const CachedAura& c) {
        return std::ranges::none_of(shown, [&](const AuraSlot& s) { return s.slot == c.slot && s.spell_id == c.spell_id; });
    });
    for (const AuraSlot& s : shown) {
        const auto it = std::ranges::find(cache.auras, s.slot, &CachedAura::slot);
        if (it != cache.auras.end()) {
            // Only what can change on a running aura is refreshed. `seen_at` and the position in
            // the cache stay, so a new stack does not make the aura look newly gained.
            it->flags = s.flags;
            it->level = s.level;
            it->applications = s.stack_count;
            continue;
        }
        if (trace_period())
            engine::log::info("ui_aura: aura trace: slot {} took spell {} (descriptor delta) @ {:.2f}", s.slot, s.spell_id,
                              real_now);
        // New auras go to the end, so the cache is ordered by when auras were first seen, not by
        // slot number.
        cache.auras.push_back({real_now, s.spell_id, s.slot, s.flags, s.level, s.stack_count});
    }
}

// Searches from the back, so of several tracking auras the one last in the list wins. Without a
// spell catalog nothing can be recognised and the result is none.
std::optional<TrackingState> find_tracking(const SpellCatalog* catalog, std::span<const AuraSlot> full) {
    if (!catalog) return std::nullopt;
    for (auto it = full.rbegin(); it != full.rend(); ++it) {
        const SpellDisplay* row = catalog->get(it->spell_id);
        if (!row || !lacks_hiding_bits(*row) || !row->tracking_aura()) continue;
        return TrackingState{row->name, row->icon, it->spell_id, (it->flags & kCancelableFlag) != 0};
    }
    return std::nullopt;
}

// The order of the steps carries the logic: reconcile the cache, build the states, compare with
// the memo, feed the other units, hand the data to the host, and only then fire events.
void feed_auras(engine::Option<engine::NonSendMut<UiScript>> host, AuraSelf self, AuraUnits units,
                engine::Query<const net::ObjectStore&> stores, AuraTables tables,
                engine::Option<engine::Res<AuraDurations>> durations, engine::ResMut<PlayerAuraCache> cache_res,
                engine::Option<engine::Res<engine::RealTime>> real, engine::ResMut<AuraFeedMemory> memory_res) {
    // Without a script host or a player object nothing is touched, so cache and memo keep their
    // last contents.
    if (!host || self.begin() == self.end()) return;
    UiScript& vm = (*host).bypass_change_detection();
    const auto [player_store, player_guid] = *self.begin();
    const ObjectFields& player = player_store.fields;
    const ui_action::Spells* spells = tables.spells ? &(*tables.spells).get() : nullptr;
    const SpellCatalog* catalog = catalog_of(tables);
    const AuraDurations* stamps = durations ? &(*durations).get() : nullptr;
    // Without the real-time resource the clock reads 0, and new cache entries are stamped with 0.
    const double real_now = real ? (*real)->elapsed_secs_f64() : 0.0;
    const double script_now = vm.now();

    // The player's slots, the shown ones, and the cache in step with them.
    const std::vector<AuraSlot> full = player.unit_auras();
    std::vector<AuraSlot> shown;
    shown.reserve(full.size());
    for (const AuraSlot& s : full)
        if (shown_in_aura_ui(catalog, s.spell_id)) shown.push_back(s);
    PlayerAuraCache& cache = cache_res.edit();
    reconcile(cache, shown, real_now);

    // Built one to one in cache order; the trace and the dump rely on equal indexes in both.
    std::vector<AuraState> auras;
    auras.reserve(cache.auras.size());
    for (const CachedAura& c : cache.auras) auras.push_back(player_aura(c, spells, stamps, real_now, script_now));
    // Searches the unfiltered slots, so a tracking aura is found even if the filter above kept it
    // off the buff bar.
    std::optional<TrackingState> tracking = find_tracking(catalog, full);

    AuraFeedMemory& memory = memory_res.bypass_change_detection();
    // With a period set, a trace is written once at least that many seconds have passed since the
    // last one; without a period the stored time is left alone.
    if (const auto period = trace_period(); period && real_now - memory.last_trace >= *period) {
        memory.last_trace = real_now;
        periodic_trace(vm, auras, cache, real_now, script_now);
    }
    AuraFeedMemo& memo = memory.memo.get(vm);
    const bool changed = changed_against(memo, auras, tracking);
    if (changed && dump_on()) player_dump(cache, auras);

    // The other units.
    const net::GuidIndex* index = tables.index ? &(*tables.index).get() : nullptr;
    // Finds a unit's fields by GUID and gives null at each failed step: no index, a zero GUID, an
    // unknown GUID, or an entity without an object store.
    const units::FieldsLookup lookup = [&](uint64_t guid) -> const ObjectFields* {
        const auto entity = index && guid ? index->find(guid) : std::nullopt;
        const auto store = entity ? stores.get(*entity) : std::nullopt;
        return store ? &std::get<0>(*store).fields : nullptr;
    };
    units::UnitFeedContext context;
    // The context keeps a pointer to this local lambda, so it must not be used after the function
    // returns.
    context.lookup = &lookup;
    context.group = units.group ? &(*units.group).get() : nullptr;
    // In the GUIDs below 0 stands for no such unit, which the lookup above answers with null.
    context.player = player_guid.value;
    context.pet = units.pets ? (*units.pets)->pet_guid : 0;
    context.target = units.selection ? (*units.selection)->target.value_or(0) : 0;
    if (units.hovered)
        if (const auto over =
                (*units.hovered)->mouseover(units.hovered_object ? **units.hovered_object : target::HoveredObject{}))
            context.mouseover = over->second;
    context.npc = units.npc ? (*units.npc)->guid.value_or(0) : 0;
    context.spells = catalog;
    context.player_fields = &player;
    context.factions = tables.factions ? &(*tables.factions).get() : nullptr;
    context.reputations = tables.reputations ? &(*tables.reputations).get() : nullptr;
    context.player_changed = changed;
    context.spells_changed = tables.spells && (*tables.spells).is_changed();
    const std::vector<std::string_view> tokens = memo.units.feed(vm, context);

    // When the player targets themself, the list just built for the player is dumped instead of
    // the unit feed's list for that GUID.
    if (dump_on() && std::ranges::find(tokens, std::string_view("target")) != tokens.end())
        target_dump(context.target == context.player ? std::span<const AuraState>(auras)
                                                     : memo.units.list(context.target));

    // The lists are set on each run, changed or not, and before the events, so a handler that
    // reads auras during an event finds the new ones.
    vm.set_player_auras(auras);
    // The tracking state is moved out here, so the memo comparison that reads it has to be done
    // already.
    vm.set_tracking(std::move(tracking));
    if (changed) {
        vm.fire_event("UNIT_AURA", {ScriptValue(std::string_view("player"))});
        vm.fire_event("PLAYER_AURAS_CHANGED", {});
    }
    // These events do not depend on the player's own change: the unit feed alone decides which
    // tokens get one.
    for (const std::string_view token : tokens) vm.fire_event("UNIT_AURA", {ScriptValue(token)});
}

void drain_aura_cancels(engine::Option<engine::NonSendMut<UiScript>> host,
                        engine::Option<engine::ResMut<net::NetCommands>> commands) {
    if (!host) return;
    // The requests are taken before the connection is checked. Without network commands they are
    // therefore dropped, not kept for a later session.
    const std::vector<uint32_t> spells = (*host).bypass_change_detection().take_cancel_aura_requests();
    if (spells.empty() || !commands) return;
    net::NetCommands& out = (*commands).bypass_change_detection();
    for (const uint32_t spell : spells)
        // A closed connection drops the request, as it drops every command.
        (void)out.send(net::ClientCommand::make<net::ClientCommandKind::CancelAura>(spell));
}

void end_session_aura_state(engine::Option<engine::NonSendMut<UiScript>> host, engine::ResMut<PlayerAuraCache> cache,
                            engine::Option<engine::ResMut<AuraDurations>> durations) {
    if (host) {
        UiScript& vm = (*host).bypass_change_detection();
        vm.clear_auras();
        vm.set_unit_guids({});
        vm.set_tracking(std::nullopt);
    }
    // Runs even without a script host, so auras and durations from the ended session are not
    // matched against the next one's slots.
    cache.edit().auras.clear();
    if (durations) (*durations).edit().by_slot.clear();
}

}  // namespace quarnel_app::ui_aura

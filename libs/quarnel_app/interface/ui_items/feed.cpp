/*
 * Feeds the interface the contents of the player's containers and announces only what changed.
 * Each run first collects a set of change inputs and stops at a gate when none of them moved;
 * otherwise it shows queued failure lines, builds a fresh map of containers from the player's
 * fields and compares it with the memo of the last push. New container states are handed over
 * before the update events that report them, and lock changes and opened bags are announced last.
 * The memo belongs to one interpreter, so a new interpreter receives everything again. All output
 * goes through a port, which keeps the comparison independent of the script host.
 */
#include "quarnel_app/interface/ui_items/feed.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/interface/ui_petition/state.hpp"
#include "quarnel_app/interface/ui_script/gate/gate.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_formats/class_tables.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_items::feed {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::container::EnchantView;
using quarnel_ui::script::container::PetitionSlotView;
using quarnel_ui::script::container::SlotCooldown;

constexpr std::string_view kFeed = "feed_containers";
// Bit tested in a template's flags; only an item whose template has it gets a petition part.
constexpr uint32_t kCharterFlag = 0x2000;
// The one equip result whose failure line can name a bag family; see wrong_bag_family.
constexpr uint8_t kWrongBagType = 16;
constexpr uint32_t kBackpackSize = 16;
// CurrentGuids::bank and the loops over bank slots rely on the same size, so a change here has to
// be made in that array too.
constexpr uint32_t kBankSize = 24;
constexpr uint32_t kLifetimeTimer = items::kEnchantSlots;  // timers 0–6 the enchantment slots, then the lifetime

// The remaining time of one of the item's timers, whole seconds in milliseconds; none without the
// timers, for an empty timer or one that has run out.
std::optional<uint64_t> timer_ms(const items::Countdowns* timers, uint32_t timer, Instant now) {
    // An item without countdowns simply has no remaining times; the callers treat that like a
    // timer that is not running.
    if (!timers) return std::nullopt;
    // The lifetime index lies one past the last enchantment slot, so one function serves both
    // kinds of timer and no enchantment slot can be mistaken for the lifetime.
    return timer == kLifetimeTimer ? timers->lifetime_remaining_display_ms(now)
                                   : timers->enchant_remaining_display_ms(timer, now);
}

// The charter part of a charter item, by the petition id the item carries in its first enchantment
// slot.
std::optional<PetitionSlotView> charter_view(uint32_t petition, uint64_t guid, const SlotSources& from) {
    // Without the petition state the slot still appears, only without its charter part. The
    // command channel is passed along with the names for whatever the tooltip view needs to look
    // up.
    if (!from.petitions) return std::nullopt;
    return from.petitions->tooltip_view(petition, guid, from.names, from.commands);
}

// The use spell's cooldown on the interface clock; none while it does not run.
std::optional<SlotCooldown> use_cooldown(const items::ItemInfo& info, uint32_t entry, const SlotSources& from) {
    // The template must name a use spell and the cooldown state must exist; otherwise the slot
    // carries no cooldown at all, not one of zero length.
    if (!info.use_spell || !from.cooldowns) return std::nullopt;
    const uint32_t spell = info.use_spell->spell_id;
    // The spell row is optional: with no spell catalogue the cooldown is still looked up, with a
    // null row.
    const auto* row = from.spells ? from.spells->get(spell) : nullptr;
    // Two clocks meet here: from.now decides what is still running, and from.ui_seconds is the
    // interface's own time, on which the start value is expressed.
    const auto triple = from.cooldowns->info(spell, entry, row, from.now).ui_triple(from.now, from.ui_seconds);
    if (!triple) return std::nullopt;
    return SlotCooldown{triple->start_ms, triple->duration_ms, triple->enabled};
}

// The parts a template gives: charter, icon, link, equip slots, cooldown, quality and durability.
void add_template_parts(ContainerSlot& slot, const qnet::ObjectFields& item, uint64_t guid,
                        const items::ItemInfo& info, const SlotSources& from) {
    // The petition id sits in enchantment slot 0; a charter whose field is absent is looked up
    // with id 0.
    if (info.flags & kCharterFlag) slot.petition = charter_view(item.item_enchant(0).value_or(0), guid, from);
    // The texture stays unset when the catalogue, the display row or its icon is missing; the
    // gate's icons input reopens the feed once the catalogue resource changes.
    if (from.displays)
        if (const auto* display = from.displays->get(info.display_info_id); display && display->icon)
            slot.texture = display->icon;
    const auto property = int32_t(item.item_random_properties_id());
    // The name passes through the roll catalogue with the item's random property, and the link is
    // built from that result rather than from the bare template name.
    const std::string name = items::RollCatalogs{from.properties}.name(info.name, property);
    slot.link = item_link_full(slot.item_id, 0, property, 0, name, info.quality);
    // The type is clamped before it is narrowed to a byte: 256 would otherwise wrap to 0, the
    // value that means not equippable in the next line, while the clamp makes it 255.
    slot.equip_slots = find_equip_slot(uint8_t(std::min<uint32_t>(info.inventory_type, 255)), from.relic_slot);
    // An item counts as usable when it can be equipped or when its template has a use spell;
    // either is enough.
    slot.usable = info.inventory_type != 0 || info.use_spell.has_value();
    slot.cooldown = use_cooldown(info, slot.item_id, from);
    slot.quality = info.quality;
    // Both fields must be present and the maximum must not be 0. A current value of 0 is kept, so
    // an item at 0 of 50 still reports its durability.
    const auto current = item.item_durability(), maximum = item.item_max_durability();
    if (current && maximum && *maximum != 0) slot.durability = std::pair{*current, *maximum};
}

}  // namespace feed_detail

// Turns one GUID into what the interface sees of that slot. The result has three stages: nothing
// for an empty slot, a view with count 0 while the object or its entry is unknown, and a filled
// view whose template parts follow once the template is there.
std::optional<ContainerSlot> resolve_slot(uint64_t guid, const SlotSources& from) {
    using namespace feed_detail;
    if (guid == 0) return std::nullopt;
    ContainerSlot view;
    view.count = 0;  // the empty view: occupied, but nothing known of the item yet
    const qnet::ObjectStore* store = from.objects->object(guid);
    if (!store) return view;
    const qnet::ObjectFields& item = store->fields;
    const uint32_t entry = item.object_entry().value_or(0);
    if (entry == 0) return view;

    // The countdowns are kept apart from the object's fields, so they are fetched by GUID; null is
    // allowed and only removes the remaining times.
    const items::Countdowns* timers = from.objects->countdowns(guid);
    view.lifetime_ms = timer_ms(timers, kLifetimeTimer, from.now);
    // A known item without a stack field counts as a single one, which keeps it distinct from the
    // count 0 of an unknown item.
    view.count = item.item_stack_count().value_or(1);
    view.item_id = entry;
    view.flags = item.item_flags().value_or(0);
    view.readable = item.item_text_id().value_or(0) != 0;
    // A creator of 0 means none. The name may not be known on this run; the gate watches the name
    // cache's generation, so the slot is built again when that moves.
    if (const uint64_t creator = item.item_creator().value_or(0); creator != 0 && from.names)
        view.creator = from.names->resolve(creator, from.commands);
    view.bound = items::already_bound(item, from.enchants);
    view.enchants = item_enchant_views(item, timers, from.enchants, from.now);
    // Without a template the view keeps its count, id, flags and enchantments but lacks icon, link
    // and quality. The lookup gets the command channel, and a later change of the template cache's
    // revision opens the gate for another build.
    if (const items::ItemInfo* info = from.templates->template_of(entry, guid, from.commands))
        add_template_parts(view, item, guid, *info, from);
    return view;
}

std::vector<quarnel_ui::script::container::EnchantView> item_enchant_views(
    const quarnel_protocol::messages::update_object::fields::ObjectFields& item, const items::Countdowns* timers,
    const quarnel_formats::item_visuals::EnchantCatalog* enchants, Instant now) {
    // Enchantment lines need the catalogue for their text, so without it the list is empty even if
    // the item carries enchantments.
    if (!enchants) return {};
    std::vector<items::EnchantEntry> entries;
    // Only slots whose field is present are collected, and each entry keeps its slot number
    // because the list has gaps: fields in slots 0 and 3 give two entries numbered 0 and 3.
    for (uint8_t slot = 0; slot < items::kEnchantSlots; ++slot)
        if (const auto id = item.item_enchant(slot))
            entries.push_back({int32_t(*id), int32_t(item.item_enchant_charges(slot)), slot,
                               feed_detail::timer_ms(timers, slot, now)});
    std::vector<quarnel_ui::script::container::EnchantView> out;
    // The lines belong to the temporary list this loop runs over, which lives until the loop ends,
    // so their names can be moved out instead of copied.
    for (items::EnchantView& line : items::enchant_lines(entries, enchants))
        out.push_back({line.slot, line.negative, std::move(line.name), uint32_t(line.charges), line.remaining_ms});
    return out;
}

// Answers false while the class table or the player's class is still unknown; find_equip_slot
// receives this answer through SlotSources.
bool relic_slot(engine::World& w, const quarnel_protocol::messages::update_object::fields::ObjectFields& player) {
    const auto* classes = w.res<entities::chr_classes::ChrClassTable>();
    const auto class_id = player.unit_class();
    return classes && class_id && classes->table.has_relic_slot(*class_id);
}

// The number of keyring slots by level: 39 gives 4, 40 and 49 give 8, 50 and 60 give 12, and 61
// gives 16. An unknown level counts as 1 and gives 4.
uint32_t keyring_size(std::optional<uint32_t> level) {
    const uint32_t l = level.value_or(1);
    if (l > 60) return 16;
    if (l >= 50) return 12;
    if (l >= 40) return 8;
    return 4;
}

namespace feed_detail {

// ---- the gate -----------------------------------------------------------------------------------

// Whether a change counter moved since the memo last read it (or the memo never did); records it.
bool counter_moved(std::optional<uint64_t>& remembered, uint64_t now) {
    // The memo starts without a value, which differs from every number, so even a counter at 0
    // counts as moved on the first read. The test is for inequality, so a counter that starts over
    // from a lower value is noticed as well.
    const bool moved = remembered != now;
    remembered = now;
    return moved;
}

// A resource exists and was changed since this system last ran.
template <class R>
bool resource_changed(const engine::World& w) {
    // A resource that does not exist counts as unchanged. Only changes later than this system's
    // previous run are reported.
    const engine::ResourceTicks* ticks = w.res_ticks<R>();
    return ticks && ticks->changed > w.last_run();
}

// The fifteen labelled inputs, in the order the gate trace lists them; the counters are stored into
// the memo as they are read.
std::array<ui_script::gate::TraceInput, 15> gate_inputs(engine::World& w, ContainerFeedState& state, FeedMemory& memo,
                                                        bool reset, Instant now) {
    // Finished cooldowns are dropped here, so that one that ended opens the gate once rather than
    // every frame until the next cooldown starts; its expiry is counted in this same run.
    bool sweep = false;
    // The check goes through read access, and write access is taken only when there is something
    // to drop, so a run without expired cooldowns does not mark the resource as changed.
    if (const auto* held = w.res<spell::cooldowns::Cooldowns>(); held && held->sweep_pending(now)) {
        w.res_mut<spell::cooldowns::Cooldowns>()->prune(now);
        sweep = true;
    }
    // Fetched after the sweep, so the counters read below already contain the expiries it
    // produced.
    const auto* templates = w.res<items::Items>();
    const auto* cooldowns = w.res<spell::cooldowns::Cooldowns>();
    const auto* name_cache = w.res<names::NameCache>();
    const auto* petitions = w.res<ui_petition::PetitionState>();
    const auto* errors = w.res<EquipErrors>();
    const auto* locks = w.res<LockTransitions>();
    const auto* pending = w.res<pending_item_ops::PendingItemOps>();
    const auto* opens = w.res<net::BagOpens>();
    // A missing counter's resource reads as 0: it opens the gate once, for the memo's first read.
    const bool objects = state.changes.moved(w);
    // Each counter is read into its own variable instead of being joined in one short-circuit
    // condition: a skipped read would leave the memo stale and open the gate again on the next
    // run.
    const bool templates_moved = counter_moved(memo.templates, templates ? templates->cache.revision() : 0);
    // The two counters are watched as a sum, so either one moves it: revision 4 with 2 expiries
    // reads 6, and one more expiry makes it 7.
    const bool cooldowns_moved =
        counter_moved(memo.cooldowns, cooldowns ? cooldowns->revision + cooldowns->expiries : 0);
    const bool names_moved = counter_moved(memo.names, name_cache ? name_cache->generation : 0);
    const bool petitions_moved = counter_moved(memo.petitions, petitions ? petitions->records_revision : 0);
    // Slot views contain remaining times, which change with the clock and not with any object, so
    // the steps of the countdowns are an input of their own.
    const bool deadlines = counter_moved(memo.countdowns, items::ItemChanges::countdown_steps(w, now));
    bool self = false;
    // One match is enough; the loop only asks whether the player's own object changed.
    for ([[maybe_unused]] auto [e] :
         w.query<engine::Entity, engine::With<qnet::SelfPlayer>, engine::Changed<qnet::ObjectStore>>()) {
        self = true;
        break;
    }
    const bool enchants = resource_changed<entities::Enchants>(w) || resource_changed<entities::RandomProperties>(w);
    // Operations still pending hold this input set on every run, because the locked mark of a slot
    // is derived from them. The released positions and opened bags are queues that are emptied
    // only behind the gate, so a waiting entry must open it.
    const bool queued_locks = (locks && !locks->released.empty()) || (pending && !pending->ops.empty()) ||
                              (opens && !opens->containers.empty());
    // The labels serve the trace, while the gate asks only whether any entry is set. A new source
    // read by the views needs an input here, or its changes stay unseen until something else opens
    // the gate.
    return {{{"vm_reset", reset},
             {"objects", objects},
             {"templates", templates_moved},
             {"cooldowns", cooldowns_moved},
             {"sweep", sweep},
             {"names", names_moved},
             {"petition-records", petitions_moved},
             {"deadlines", deadlines},
             {"self", self},
             {"icons", resource_changed<entities::ItemDisplays>(w)},
             {"enchants", enchants},
             {"spells", resource_changed<ui_action::Spells>(w)},
             {"families", resource_changed<ItemBagFamilies>(w)},
             {"errors", errors && !errors->errors.empty()},
             {"locks", queued_locks}}};
}

// ---- the cost probe -----------------------------------------------------------------------------

// QUARNEL_FEED_COST, read once at start-up like every other switch of the feeds.
bool cost_probe_on() {
    // The plus sign turns the lambda into a plain function pointer. The switch counts as on when
    // the variable is present, whatever its value.
    static constexpr engine::env::Once<bool> once{+[] { return quarnel_app::switches::feed_cost.var().has_value(); }};
    return once.get();
}

// Running sums for the whole process, never reset, so the printed time is an average since the
// start and not over the last 60 runs.
struct CostTotals {
    std::atomic<uint64_t> nanos{0};
    std::atomic<uint64_t> runs{0};
};

CostTotals& cost_totals() {
    static CostTotals totals;
    return totals;
}

// Adds one measured run and prints a line on every 60th. If 60 runs took 30,000,000 ns together,
// the line shows ms=0.500; the slot and container numbers describe the current run alone.
void count_cost(std::chrono::steady_clock::time_point started, const std::map<int64_t, ContainerState>* built) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
    const auto spent = uint64_t(std::max<int64_t>(elapsed.count(), 0));
    CostTotals& totals = cost_totals();
    // fetch_add returns the value before the addition, so the run's own share is added again to
    // get the new total.
    const uint64_t nanos = totals.nanos.fetch_add(spent) + spent;
    const uint64_t runs = totals.runs.fetch_add(1) + 1;
    if (runs % 60 != 0) return;
    size_t slots = 0;
    // Counts occupied slots, since empty ones have no entry. A run without the player's object has
    // no map and prints zeros.
    if (built)
        for (const auto& [number, state] : *built) slots += state.slots.size();
    std::fputs(fmt::format("[feed-cost] ms={:.3f} slots={} containers={}\n", double(nanos) / double(runs) / 1e6, slots,
                           built ? built->size() : 0)
                   .c_str(),
               stderr);
}

// ---- failure lines ------------------------------------------------------------------------------

void replace_all(std::string& text, std::string_view marker, std::string_view by) {
    // The search resumes behind the inserted text, so a replacement that contains the marker is
    // not replaced again. The marker must not be empty.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + by.size()))
        text.replace(at, marker.size(), by);
}

// What a failure line may draw on. Each pointer may be null; a missing one costs the bag family's
// name, not the line itself.
struct FailureSources {
    const qnet::ObjectFields* player = nullptr;
    const qnet::Objects* objects = nullptr;
    const items::Items* templates = nullptr;
    const ItemBagFamilies* families = nullptr;
    qnet::NetCommands* commands = nullptr;
};

// The name of the bag family of the destination bag of a wrong-bag-type failure, when everything
// that names it is known (the bag's template is asked for once otherwise).
std::optional<std::string> wrong_bag_family(const EquipError& e, const FailureSources& from) {
    // All four sources are required before the first lookup. The command channel is not among them
    // and is only handed on to the template lookup.
    if (e.result != kWrongBagType || !from.player || !from.objects || !from.templates || !from.families)
        return std::nullopt;
    // The failure names the destination by its inventory position. Worn bags and bank bags are two
    // separate ranges: the first is read with the position as it stands, the second with its
    // offset from kBankBagFirst. A position outside both leaves the bag unset.
    std::optional<uint64_t> bag;
    if (e.bag_slot >= kFirstBagSlot && e.bag_slot < kFirstBagSlot + kBagSlots)
        bag = from.player->player_inv_slot(e.bag_slot);
    else if (e.bag_slot >= kBankBagFirst && e.bag_slot < kBankBagFirst + kBankBagSlots)
        bag = from.player->player_bank_bag_slot(uint8_t(e.bag_slot - kBankBagFirst));
    if (!bag || *bag == 0) return std::nullopt;
    const qnet::ObjectStore* store = from.objects->object(*bag);
    const uint32_t entry = store ? store->fields.object_entry().value_or(0) : 0;
    if (entry == 0) return std::nullopt;
    // If the template is not there yet, this failure is shown with its general text. The line is
    // not held back for the answer, as the queue has already been emptied.
    const items::ItemInfo* info = from.templates->template_of(entry, *bag, from.commands);
    const std::string* name = info ? from.families->catalog.name(info->bag_family) : nullptr;
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

// Each queued failure as a line of the interface's text of its key; a key without text drops it.
std::vector<FailureLine> failure_lines(const std::vector<EquipError>& errors, const FailureSources& from,
                                       const ContainerPort& port) {
    std::vector<FailureLine> lines;
    for (const EquipError& e : errors) {
        const auto family = wrong_bag_family(e, from);
        // The subclass text is chosen only when the family's name is known, because that text
        // needs a name to fill in.
        const std::string_view key = family ? std::string_view("ERR_WRONG_BAG_TYPE_SUBCLASS") : equip_error_key(e.result);
        std::optional<std::string> text = port.global_text(key);
        if (!text) continue;
        // The level goes in before the family name, so a name that happened to contain the level
        // marker would be left alone.
        if (e.required_level) replace_all(*text, "%d", std::to_string(*e.required_level));
        if (family) replace_all(*text, "%s", *family);
        if (text->empty()) continue;  // an empty text shows no line
        lines.push_back({key, std::move(*text)});
    }
    return lines;
}

// ---- the containers -----------------------------------------------------------------------------

struct Builder {
    // Holds references to the caller's sources and output map, so it must not outlive the
    // build_containers call that creates it.
    const SlotSources& from;
    const pending_item_ops::PendingItemOps* pending;
    std::map<int64_t, ContainerState>& out;

    // A container of `size` slots whose i-th GUID `guid_at(i)` gives, for the first `read` slots.
    template <class GuidAt>
    void add(int64_t number, std::optional<std::string> name, uint32_t size, uint32_t read, GuidAt&& guid_at) {
        // The size given to the interface and the number of slots read are separate: a bag can
        // report its full size although only the first slots are looked at.
        ContainerState state;
        state.name = std::move(name);
        state.size = size;
        // Fields count slots from 0 and the interface from 1, so index 0 is stored as slot 1. The
        // pending operations are asked with the same 1-based number.
        for (uint32_t i = 0; i < read; ++i) {
            // An absent field is treated like GUID 0. Empty slots get no entry in the map, which
            // is why the number of entries equals the number of occupied slots.
            std::optional<ContainerSlot> slot = resolve_slot(guid_at(i).value_or(0), from);
            if (!slot) continue;
            slot->locked = pending && pending->contains(number, i + 1);
            state.slots.emplace(i + 1, std::move(*slot));
        }
        out.insert_or_assign(number, std::move(state));
    }

    // A bag container: absent while its bag slot is empty, empty while the bag's object is unknown.
    void add_bag(int64_t number, std::optional<uint64_t> bag_guid) {
        // No entry at all is what later makes publish_differences treat the container as removed,
        // unlike the empty state stored below for a bag that is worn but not yet known.
        if (bag_guid.value_or(0) == 0) return;
        const qnet::ObjectStore* bag = from.objects->object(*bag_guid);
        if (!bag) {
            out.insert_or_assign(number, ContainerState{});
            return;
        }
        std::optional<std::string> name;
        // The name stays unset until the bag's template is known; the slots are filled in
        // regardless.
        if (const uint32_t entry = bag->fields.object_entry().value_or(0); entry != 0)
            if (const items::ItemInfo* info = from.templates->template_of(entry, *bag_guid, from.commands))
                name = info->name;
        const uint32_t size = bag->fields.container_num_slots().value_or(0);
        // The read count is capped at kMaxBagSlots, so a larger reported size cannot drive the
        // slot index beyond the slots a bag has fields for.
        add(number, std::move(name), size, std::min<uint32_t>(size, kMaxBagSlots),
            [&](uint32_t i) { return bag->fields.container_slot(uint8_t(i)); });
    }
};

// Builds the complete map from nothing on each open run; finding out what changed is left entirely
// to the comparison with the memo.
std::map<int64_t, ContainerState> build_containers(const qnet::ObjectFields& player, const SlotSources& from,
                                                   const pending_item_ops::PendingItemOps* pending) {
    std::map<int64_t, ContainerState> out;
    Builder b{from, pending, out};
    b.add(kBackpack, "Backpack", kBackpackSize, kBackpackSize, [&](uint32_t i) { return player.player_pack_slot(uint8_t(i)); });
    // The bag in inventory slot kFirstBagSlot + k becomes container k + 1, so the first worn bag
    // is container 1.
    for (uint8_t k = 0; k < kBagSlots; ++k) b.add_bag(k + 1, player.player_inv_slot(uint8_t(kFirstBagSlot + k)));
    b.add(kBank, "Bank", kBankSize, kBankSize, [&](uint32_t i) { return player.player_bank_slot(uint8_t(i)); });
    for (uint8_t k = 0; k < kBankBagSlots; ++k) b.add_bag(kFirstBankBagContainer + k, player.player_bank_bag_slot(k));
    // The keyring's size follows the player's level, so gaining a level can change this container
    // without any key being moved.
    const uint32_t keys = keyring_size(player.unit_level());
    b.add(kKeyring, "Keyring", keys, keys, [&](uint32_t i) { return player.player_keyring_slot(uint8_t(i)); });
    return out;
}

// ---- differences and events ---------------------------------------------------------------------

struct CurrentGuids {
    // Worn bags come first, from index 0, and bank bags follow from index kBagSlots. A value of 0
    // stands for an empty bag slot.
    std::array<uint64_t, 10> bags{};
    std::array<uint64_t, 24> bank{};
};

// Takes the raw GUIDs beside the built views, because two different items can produce equal views
// and only the GUID shows that one replaced the other.
CurrentGuids current_guids(const qnet::ObjectFields& player) {
    CurrentGuids now;
    for (uint8_t k = 0; k < kBagSlots; ++k) now.bags[k] = player.player_inv_slot(uint8_t(kFirstBagSlot + k)).value_or(0);
    for (uint8_t k = 0; k < kBankBagSlots; ++k) now.bags[kBagSlots + k] = player.player_bank_bag_slot(k).value_or(0);
    for (uint8_t s = 0; s < kBankSize; ++s) now.bank[s] = player.player_bank_slot(s).value_or(0);
    return now;
}

// Null both for a missing container and for an empty slot. The pointer leads into the map and is
// valid only until that entry is removed.
const ContainerSlot* slot_of(const std::map<int64_t, ContainerState>& map, int64_t container, uint32_t slot) {
    const auto c = map.find(container);
    if (c == map.end()) return nullptr;
    const auto s = c->second.slots.find(slot);
    return s == c->second.slots.end() ? nullptr : &s->second;
}

// Decides the arguments of the bank event: a changed GUID is announced without arguments, a
// changed view of the same item with the text player.
enum class BankChange : uint8_t { Guid, View };

// What the differences pushed: whether anything at all (for the audit).
bool publish_differences(FeedMemory& memo, std::map<int64_t, ContainerState> built, const CurrentGuids& now,
                         ContainerPort& port) {
    // Closed bags: a remembered bag that is gone or replaced.
    std::vector<int64_t> closed_now_empty;
    bool closed_any = false;
    for (size_t k = 0; k < memo.bags.size(); ++k) {
        // A bag put into an empty slot closes nothing, as the memo holds 0 there. After a reset
        // the whole memo is 0, so the first run reports no closed bags.
        if (memo.bags[k] == 0 || memo.bags[k] == now.bags[k]) continue;
        closed_any = true;
        port.fire_event("BAG_CLOSED", {int64_t(k + 1)});
        // Only a bag that is gone is noted here. One replaced by another bag also fires BAG_CLOSED
        // but still gets its BAG_UPDATE below.
        if (now.bags[k] == 0) closed_now_empty.push_back(int64_t(k + 1));
    }
    memo.bags = now.bags;

    // Bank slots: a new GUID, else a different view of the same one.
    std::vector<BankChange> bank_changes;
    // Each slot adds at most one change, and a new GUID takes precedence over a different view.
    // This must run before the memo takes over the built map, since the old views are read from
    // it.
    for (uint32_t s = 0; s < kBankSize; ++s) {
        if (memo.bank[s] != now.bank[s]) {
            bank_changes.push_back(BankChange::Guid);
            continue;
        }
        const ContainerSlot* before = slot_of(memo.containers, kBank, s + 1);
        const ContainerSlot* after = slot_of(built, kBank, s + 1);
        if (!before && !after) continue;
        // The null checks come first, so the views are compared only when both exist.
        if (!before || !after || *before != *after) bank_changes.push_back(BankChange::View);
    }
    memo.bank = now.bank;

    // Changed containers, in ascending container order.
    std::vector<int64_t> changed;
    {
        // Walks both ordered maps side by side. With old containers 0, 1, 3 and new ones 0, 2, 3,
        // container 1 is found only in the old map and 2 only in the new, so both count as
        // changed, while 0 and 3 are compared by content.
        auto old_it = memo.containers.begin(), new_it = built.begin();
        while (old_it != memo.containers.end() || new_it != built.end()) {
            if (new_it == built.end() || (old_it != memo.containers.end() && old_it->first < new_it->first)) {
                changed.push_back((old_it++)->first);
            } else if (old_it == memo.containers.end() || new_it->first < old_it->first) {
                changed.push_back((new_it++)->first);
            } else {
                if (old_it->second != new_it->second) changed.push_back(new_it->first);
                ++old_it, ++new_it;
            }
        }
    }
    if (!changed.empty()) {
        // A stack whose count changed in place: the same entry in the same slot.
        std::vector<std::pair<int64_t, uint32_t>> recounted;
        // A container that has just appeared or vanished is skipped, because a recount needs an
        // earlier count to compare with.
        for (const int64_t c : changed) {
            const auto before = memo.containers.find(c), after = built.find(c);
            if (before == memo.containers.end() || after == built.end()) continue;
            for (const auto& [slot, view] : after->second.slots)
                if (const ContainerSlot* old = slot_of(memo.containers, c, slot);
                    old && view.item_id != 0 && old->item_id == view.item_id && old->count != view.count)
                    recounted.emplace_back(c, slot);
        }
        std::ranges::sort(recounted);
        std::string fed;
        // All changed containers are handed over before the lock and update events below fire, so
        // a handler that looks at a second bag already finds its new state. A vanished container
        // is passed as no state.
        for (const int64_t c : changed) {
            const auto after = built.find(c);
            const size_t occupied = after == built.end() ? 0 : after->second.slots.size();
            // Builds the log text as container and occupied slots: 1:12 4:0 means twelve items in
            // container 1 and none in container 4.
            fed += fmt::format("{}{}:{}", fed.empty() ? "" : " ", c, occupied);
            port.set_container(c, after == built.end() ? std::nullopt : std::optional<ContainerState>(after->second));
        }
        // One event for each recounted stack, without its position.
        for (size_t i = 0; i < recounted.size(); ++i) port.fire_event("ITEM_LOCK_CHANGED", {});
        engine::log::debug("ui_items: fed {} changed bag(s) {}", changed.size(), fed);
        for (const int64_t c : changed) {
            // The bank is announced by its own event for each slot, and a bag that is gone has
            // already been reported by BAG_CLOSED.
            if (c == kBank || std::ranges::find(closed_now_empty, c) != closed_now_empty.end()) continue;
            port.fire_event("BAG_UPDATE", {c});
        }
        // From here on the built map is moved from and must not be read. If nothing changed, the
        // memo already equals it and can stay.
        memo.containers = std::move(built);
    }
    // Fires once for each changed bank slot, after the new bank contents have been handed over.
    for (const BankChange change : bank_changes) {
        if (change == BankChange::Guid) port.fire_event("PLAYERBANKSLOTS_CHANGED", {});
        else port.fire_event("PLAYERBANKSLOTS_CHANGED", {std::string("player")});
    }
    return closed_any || !bank_changes.empty() || !changed.empty();
}

// Empties a queue resource's list; a queue that is missing or empty is left untouched (not marked).
template <class Q, class T>
std::vector<T> take_all(engine::World& w, std::vector<T> Q::*list) {
    // Looks through read access first; taking write access for an empty queue would mark the
    // resource as changed on each run.
    const Q* queue = w.res<Q>();
    if (!queue || (queue->*list).empty()) return {};
    // The list is swapped for an empty one, so an entry is delivered to exactly one run.
    return std::exchange(w.res_mut<Q>()->*list, {});
}

}  // namespace feed_detail

// One run of the feed against any port. Queues are taken only behind the gate and their events
// fire even when no containers could be built.
void run_containers(engine::World& w, ContainerFeedState& state, ContainerPort& port) {
    using namespace feed_detail;
    // A new interpreter starts from an empty memo.
    auto [memo, reset] = state.memo.get_reset(port);
    // The first value measures timers and the second is the interface's own time in seconds.
    // Without the clock resource the system time stands in for the first and 0 for the second.
    const auto* clock = w.res<ui_script::UiClock>();
    const Instant now = clock ? clock->at : std::chrono::steady_clock::now();
    const double ui_seconds = clock ? clock->now : 0.0;

    const auto inputs = gate_inputs(w, state, memo, reset, now);
    ui_script::gate::trace(kFeed, inputs);
    const ui_script::gate::Gate gate(std::ranges::any_of(inputs, &ui_script::gate::TraceInput::changed));
    // Leaving here keeps the queues untouched, which loses nothing because a waiting entry is
    // itself one of the inputs.
    if (gate.closed()) return;

    // The cost probe times the run from here to the built containers.
    const std::optional<std::chrono::steady_clock::time_point> started =
        cost_probe_on() ? std::optional(std::chrono::steady_clock::now()) : std::nullopt;

    // The player's fields and the objects are used through this view until the end of the run, so
    // it has to stay alive that long.
    const SelfView view = SelfView::of(w);
    const qnet::ObjectFields* player = view.fields();
    const std::optional<qnet::Objects>& objects = view.objects;
    auto* commands = w.res_mut<qnet::NetCommands>();
    const auto* templates = w.res<items::Items>();

    // The failure lines, shown as one batch.
    if (const std::vector<EquipError> queued = take_all(w, &EquipErrors::errors); !queued.empty()) {
        // Failures are shown even without the player's object; only the family name is then out of
        // reach.
        const FailureSources from{player, objects ? &*objects : nullptr, templates, w.res<ItemBagFamilies>(), commands};
        if (std::vector<FailureLine> lines = failure_lines(queued, from, port); !lines.empty()) port.show_lines(lines);
    }

    // The lock changes and opened bags are announced after the containers.
    const std::vector<pending_item_ops::Position> released = take_all(w, &LockTransitions::released);
    const std::vector<int64_t> opened = take_all(w, &net::BagOpens::containers);

    // The containers and HasKey(), only while the player's own object (and what the views read) is there.
    std::optional<std::map<int64_t, ContainerState>> built;
    bool has_key_flipped = false;
    // If one of these is missing, nothing is built and the memo stays as it is, so the interface
    // keeps the last containers instead of seeing them all vanish.
    if (player && objects && templates) {
        const auto* displays = w.res<entities::ItemDisplays>();
        const auto* properties = w.res<entities::RandomProperties>();
        const auto* enchants = w.res<entities::Enchants>();
        // Catalogues and states that are absent are passed as null and cost the slots only the
        // part they supply. The pointers are valid for this run only and must not be stored.
        const SlotSources from{&*objects,
                               templates,
                               displays ? &displays->catalog : nullptr,
                               properties ? &properties->catalog : nullptr,
                               enchants ? &enchants->catalog : nullptr,
                               commands,
                               w.res<spell::cooldowns::Cooldowns>(),
                               w.res<ui_action::Spells>(),
                               w.res<names::NameCache>(),
                               w.res<ui_petition::PetitionState>(),
                               now,
                               ui_seconds,
                               relic_slot(w, *player)};
        built = build_containers(*player, from, w.res<pending_item_ops::PendingItemOps>());

        const bool answer = has_key(*player, *objects, *templates, commands);
        // The memo serves the log line and the audit below; the port receives the answer on each
        // run that gets this far, changed or not.
        if (answer != memo.has_key) {
            has_key_flipped = true;
            engine::log::debug("ui_items: HasKey() -> {} (keyring {})", answer, answer ? "shown" : "hidden");
            memo.has_key = answer;
        }
        port.set_has_key(answer);
    }

    if (started) count_cost(*started, built ? &*built : nullptr);

    bool pushed = false;
    // The player may be dereferenced here because the map is built only when the player's fields
    // are present.
    if (built) pushed = publish_differences(memo, std::move(*built), current_guids(*player), port);

    // One event for each released position, fired after the containers so that their locked marks
    // are already up to date.
    for (size_t i = 0; i < released.size(); ++i) port.fire_event("ITEM_LOCK_CHANGED", {});
    for (const int64_t container : opened) port.fire_event("BAG_OPEN", {container});

    // On a closed gate (audit mode) nothing may have been pushed.
    if (pushed || !released.empty() || !opened.empty())
        ui_script::gate::audit(gate, kFeed, "a bag diff, a lock event or a server-opened bag");
    // Audited apart from the pushes above, since the answer can flip without any container having
    // changed.
    if (has_key_flipped) ui_script::gate::audit(gate, kFeed, "the HasKey() flip");
}

namespace feed_detail {

// The installed script host with the message channel.
class VmPort final : public ContainerPort {
public:
    // Borrows the interpreter and the world; the port is created for a single run and owns
    // neither.
    VmPort(quarnel_ui::script::UiScript& vm, engine::World& world) : vm_(&vm), world_(&world) {}

    uint64_t session() const override { return vm_->session(); }
    void set_container(int64_t container, std::optional<ContainerState> state) override {
        vm_->set_container(container, std::move(state));
    }
    void set_has_key(bool owned) override { vm_->set_has_key(owned); }
    void fire_event(std::string_view name, std::vector<ScriptValue> args) override {
        vm_->fire_event(std::string(name), std::move(args));
    }
    std::optional<std::string> global_text(std::string_view name) const override {
        return quarnel_ui::strings::global(vm_->lua(), name);
    }
    // The chat log and the sound queue are marked only by what goes to them: an error line appends
    // nothing to the chat log, a key outside the catalogue queues no sound.
    void show_lines(const std::vector<FailureLine>& lines) override {
        // Both resources are required. Without them the lines are dropped with a warning and do
        // not return, as their queue has already been emptied.
        if (!world_->has_resource<ui_chat::feed::ChatLog>() || !world_->has_resource<sound::message::MessageSounds>()) {
            engine::log::warn("ui_items: {} inventory failure line(s) without the message channel", lines.size());
            return;
        }
        std::vector<ui_action::Shown> shown;
        shown.reserve(lines.size());
        // The key travels with the text, so the message channel can tell which message it is
        // showing.
        for (const FailureLine& line : lines) shown.push_back(ui_action::Shown::keyed(line.key, line.text));
        ui_action::show_messages(*vm_, *world_, "ui_items", shown);
    }

private:
    quarnel_ui::script::UiScript* vm_;
    engine::World* world_;
};

}  // namespace feed_detail

// Does nothing without an installed interpreter, and the queues then keep their entries. The port
// is new on each run, while the state with its memo lasts from one run to the next.
void feed_containers(engine::World& world, engine::Local<ContainerFeedState> state) {
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    feed_detail::VmPort port(*vm, world);
    run_containers(world, *state, port);
}

}  // namespace quarnel_app::ui_items::feed

/*
 * Prices repairs and decides whether the player's money covers them. Two routes lead to the same
 * rules: RepairPurse reads system parameters, while WorldRepairs and purse_refuses read the world
 * directly. Both take the discount from repair_discount, price each item through RepairPricing and
 * item_repair_cost, and compare the sum with the purse in purse_short. Anything unknown prices at
 * 0, which no purse falls short of, so missing data lets a repair through.
 */
#include "quarnel_app/interface/ui_merchant/repair_purse.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_merchant {

namespace qnet = ::quarnel_app::net;

namespace purse_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_merchant"};

// The served game adds its discounts up from single-precision fractions.
constexpr double kHonouredDiscount = double(0.1f);
// Widened from single precision this is about 0.0500000007, not 0.05, and the difference carries
// into the price.
constexpr double kHonourRankDiscount = double(0.05f);
constexpr uint8_t kHonoured = 5;
constexpr uint8_t kFirstRankStep = 6, kSecondRankStep = 8;

// The sum of the items' prices, in 64 bits so that no sum of 32-bit prices wraps.
uint64_t total_cost(const RepairPricing& pricing, std::span<const uint64_t> items, double discount) {
    uint64_t total = 0;
    for (const uint64_t item : items) total += pricing.cost(item, discount);
    return total;
}

}  // namespace purse_detail

double repair_discount(const ObjectFields* vendor, const ObjectFields& player,
                       const target::relations::Factions* factions, const qnet::Reputations& reputations) {
    using namespace purse_detail;
    if (!vendor) return 0.0;
    double discount = target::relations::ring_reaction(factions, reputations, vendor, &player) >= kHonoured
                          ? kHonouredDiscount
                          : 0.0;
    // The honour part stands on its own: it needs no standing with the vendor.
    if (vendor->unit_flags() & target::relations::unit_flag::kPvp) {
        // A rank the server has not sent counts as 0 and earns nothing.
        const uint8_t rank = player.player_pvp_rank().value_or(0);
        if (rank >= kFirstRankStep) discount += kHonourRankDiscount;
        // Not an else branch: rank 8 passes both tests and collects both steps.
        if (rank >= kSecondRankStep) discount += kHonourRankDiscount;
    }
    return discount;
}

// The price rests on the durability points lost: 60 left of 100 is priced as 40 points, with the
// template giving the item's level, quality and class.
uint32_t item_repair_cost(uint64_t item, const qnet::Objects& objects, const items::Items& items,
                          const DurabilityTables& tables, qnet::NetCommands* commands, double discount) {
    const qnet::ObjectStore* store = objects.object(item);
    if (!store) return 0;
    const ObjectFields& fields = store->fields;
    // A durability the server never sent reads as worn out.
    const uint32_t durability = fields.item_durability().value_or(0);
    const std::optional<uint32_t> maximum = fields.item_max_durability();
    const std::optional<uint32_t> entry = fields.object_entry();
    // The last test also guards the subtraction below, which is unsigned and would wrap if the
    // durability exceeded the maximum. Running these tests before the template lookup means an
    // undamaged item asks for no template.
    if (!maximum || !entry || *maximum == 0 || *entry == 0 || durability >= *maximum) return 0;
    const auto* info = items.template_of(*entry, item, commands);
    if (!info) return 0;
    return tables.repair_cost(*maximum - durability, info->item_level, info->quality, info->class_, info->subclass,
                              discount);
}

// The command queue is not among the required parts: without it an item can still be priced from a
// template already cached.
uint32_t RepairPricing::cost(uint64_t item, double discount) const {
    if (!objects || !items || !tables) return 0;
    return item_repair_cost(item, *objects, *items, *tables, commands, discount);
}

// Exact money is enough: a cost of 500 passes with 500 in the purse and is refused with 499.
bool purse_short(uint64_t cost, uint32_t money) {
    using namespace purse_detail;
    if (money >= cost) return false;
    engine::log::debug(kLog, "ui_merchant: repair of {} copper refused with {} in the purse", cost, money);
    return true;
}

std::optional<qnet::Objects> RepairPurse::objects() const {
    if (!index) return std::nullopt;
    return qnet::Objects(**index, stores, self);
}

// The result points into the caller's optional, so a temporary must not be passed and kept. The
// command queue is reached past change detection, so merely pricing an item does not mark it as
// changed.
RepairPricing RepairPurse::pricing(const std::optional<qnet::Objects>& objects) {
    return RepairPricing{objects ? &*objects : nullptr, items ? &(*items).get() : nullptr,
                         tables ? &(*tables)->tables : nullptr,
                         commands ? &(*commands).bypass_change_detection() : nullptr};
}

double RepairPurse::discount(std::optional<uint64_t> vendor, const ObjectFields& player) const {
    return repair_discount(vendor_store(vendor, npcs), player, reaction.faction_catalog(), reaction.standings());
}

// The refusal stands whether or not the interface has a line for the key.
bool RepairPurse::refuse_short(quarnel_ui::script::UiScript& host, uint64_t cost, uint32_t money) {
    if (!purse_short(cost, money)) return false;
    ui_action::show_messages(host, sink, "ui_merchant", ui_action::keyed_line(host, "ERR_NOT_ENOUGH_MONEY"));
    return true;
}

bool RepairPurse::refuses(quarnel_ui::script::UiScript& host, std::optional<uint64_t> vendor,
                          const ObjectFields& player, std::span<const uint64_t> items) {
    using namespace purse_detail;
    // Kept in a local because the pricing made from it holds a pointer to it.
    const std::optional<qnet::Objects> objects = this->objects();
    const uint64_t cost = total_cost(pricing(objects), items, discount(vendor, player));
    // Money not yet known counts as 0, so any repair with a price is refused then, while one
    // priced at 0 still passes.
    return refuse_short(host, cost, player.player_money().value_or(0));
}

// Reads everything once, and the vendor before the discount that depends on it. Apart from the
// objects and the discount, the members are pointers into the world, so an instance is for
// immediate use; a missing resource leaves its pointer null.
WorldRepairs::WorldRepairs(engine::World& world, std::optional<uint64_t> vendor, const ObjectFields& player)
    : items_(world.res<items::Items>()), commands_(world.res_mut<qnet::NetCommands>()) {
    if (const auto* index = world.res<qnet::GuidIndex>())
        objects_.emplace(*index, world.query<const qnet::ObjectStore&>(),
                         world.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
    if (const auto* tables = world.res<RepairTables>()) tables_ = &tables->tables;
    vendor_ = vendor_store(vendor, world.query<const qnet::Guid&, const qnet::ObjectStore&,
                                               engine::Without<qnet::SelfPlayer>>());
    // Stands in for missing reputations. As a named constant it lets the conditional below yield a
    // reference in both cases, with no copy of the real standings.
    static const qnet::Reputations kNoStanding;
    const auto* reputations = world.res<qnet::Reputations>();
    discount_ = repair_discount(vendor_, player, world.res<target::relations::Factions>(),
                                reputations ? *reputations : kNoStanding);
}

// Points at this instance's own objects_, so the pricing must not outlive the instance.
RepairPricing WorldRepairs::pricing() const {
    return RepairPricing{objects_ ? &*objects_ : nullptr, items_, tables_, commands_};
}

bool purse_refuses(engine::World& world, quarnel_ui::script::UiScript* host, std::optional<uint64_t> vendor,
                   const ObjectFields& player, std::span<const uint64_t> items) {
    using namespace purse_detail;
    // All prices are read before show_message is given the world, so nothing borrowed here is used
    // after it.
    const WorldRepairs repairs(world, vendor, player);
    if (!purse_short(total_cost(repairs.pricing(), items, repairs.discount()), player.player_money().value_or(0)))
        return false;
    // The message channel marks the chat log and the sound queue only by what goes to them.
    if (!host || !world.has_resource<ui_chat::feed::ChatLog>() || !world.has_resource<sound::message::MessageSounds>())
        return true;
    if (const auto line = ui_action::keyed_line(*host, "ERR_NOT_ENOUGH_MONEY"))
        ui_action::show_message(*host, world, "ui_merchant", *line);
    // Reached also when the interface has no text for the key: the refusal does not depend on
    // being shown.
    return true;
}

}  // namespace quarnel_app::ui_merchant

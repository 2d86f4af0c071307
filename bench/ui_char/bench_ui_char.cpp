// The character sheet feed's cost against a raw walk of the update fields it reads.
//
// The player (a level-60 character with five statistics, seven resistances, eight skill lines and
// every damage and attack field set) wears an item in each of the 19 visible equipment slots, four
// 16-slot bags and six bank bags, every template cached. The raw walk reads the same update fields
// the feed reads: the player's statistics, resistances, damage, attack and avoidance fields and all
// 128 skill slots, then for each of the 23 equipment and six bank-bag slots the item's object by its
// GUID with its entry, count, durability, flags, creator, random property and seven enchantments,
// and the item's cached template; it builds nothing and pushes nothing.
//
// Three runs of `feed_char`, each timed beside one raw walk in the same iteration, "ratio" being
// feed time / walk time:
//   - RebuildEveryView: the player's object is marked changed, so the gate opens and the combat
//     statistics, the 24 slot views and the six bank-bag views are rebuilt and compared with the
//     ones pushed last (equal: nothing is pushed);
//   - RebuildAndPush: the same with one worn item's durability changing, so the slot views are
//     pushed again with "UNIT_INVENTORY_CHANGED";
//   - GatedSkip: nothing changed; only the facing and the weapon enchantments are read, the gate
//     stays closed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/interface/ui_char/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace ui_char_bench {

namespace net = ::quarnel_app::net;
namespace items = quarnel_app::items;
namespace feed_world = quarnel_app::ui_items::feed_world;
using feed_world::Fields;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

constexpr uint64_t kMe = 0x10;
constexpr uint8_t kWornSlots = 19, kBagSlots = 4, kBankBags = 6, kSkillSlots = 128;
constexpr uint32_t kArmourEntry = 1000, kBagEntry = 4245, kBagSize = 16;
// The worn item whose durability changes in the pushing run: the chest.
constexpr uint8_t kChangingSlot = 4;

items::ItemInfo info(std::string name, uint32_t class_, uint32_t subclass, uint32_t inventory_type) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.quality = 3;
    i.class_ = class_;
    i.subclass = subclass;
    i.inventory_type = inventory_type;
    i.display_info_id = 5000;
    return i;
}

Fields worn_item(uint32_t entry, uint32_t durability) {
    return feed_world::item_fields(entry).set(46, durability).set(47, 100).set(21, 0x1).set(22, 1900).set(44, 0);
}

struct Bench {
    engine::World w;
    engine::SystemId feed;
    engine::Entity me;
    uint64_t next = 0x4000000000000100ull;
    uint64_t changing = 0;

    uint64_t item(const Fields& fields, bool container = false) {
        const uint64_t guid = next++;
        feed_world::add_item(w, guid, fields, container);
        return guid;
    }

    Bench() {
        feed_world::init_feed_resources(w, quarnel_app::ui_script::UiClock{100.0, std::chrono::steady_clock::now()});
        w.init_resource<quarnel_app::ui_char::CharFeedState>();
        w.init_resource<quarnel_app::portrait::PaperDollBooth>();
        w.insert_resource(net::SelfGuid{kMe});
        auto& templates = *w.res_mut<items::Items>();
        for (uint8_t s = 0; s < kWornSlots; ++s)
            templates.insert_template(kArmourEntry + s, s >= 15 && s <= 17 ? info("Blade " + std::to_string(s), 2, 7, 13)
                                                                            : info("Plate " + std::to_string(s), 4, 4, 5));
        templates.insert_template(kBagEntry, info("Runecloth Bag", 1, 0, 18));

        Fields me_fields = Fields{}.guid(0, kMe).set(2, 0x19).set(34, 60).set(36, 0x0101);
        for (uint16_t s = 0; s < 5; ++s) me_fields.set(uint16_t(150 + s), 80 + s);
        for (uint16_t r = 0; r < 7; ++r) me_fields.set(uint16_t(155 + r), 20 * r);
        // Damage and avoidance fields are floats (5.0), attack times and attack powers integers.
        for (uint16_t f : {134, 135, 136, 137, 171, 172, 1106, 1107, 1108}) me_fields.set(f, 0x40A00000u);
        for (uint16_t f : {126, 127, 128}) me_fields.set(f, 2000);
        for (uint16_t f : {165, 166, 168, 169}) me_fields.set(f, 400);
        for (uint32_t k = 0; k < 8; ++k) {
            me_fields.set(uint16_t(718 + 3 * k), 43 + k);
            me_fields.set(uint16_t(719 + 3 * k), 250 | (300u << 16));
        }
        for (uint8_t s = 0; s < kWornSlots; ++s) {
            const uint64_t guid = item(worn_item(kArmourEntry + s, 90));
            if (s == kChangingSlot) changing = guid;
            me_fields.guid(feed_world::inv_field(s), guid);
        }
        for (uint8_t b = 0; b < kBagSlots; ++b)
            me_fields.guid(feed_world::inv_field(19 + b), item(feed_world::item_fields(kBagEntry).set(48, kBagSize), true));
        for (uint8_t b = 0; b < kBankBags; ++b)
            me_fields.guid(feed_world::bank_bag_field(b), item(feed_world::item_fields(kBagEntry).set(48, kBagSize), true));
        me = w.spawn(net::Guid{kMe}, net::SelfPlayer{}, net::ObjectStore{me_fields.build()});
        w.res_mut<net::GuidIndex>()->map[kMe] = me;

        auto host = quarnel_ui::script::UiScript::create();
        if (!host) {
            std::fprintf(stderr, "ui_char bench: host: %s\n", host.error().message.c_str());
            std::abort();
        }
        host->set_event_tap(true);
        quarnel_app::ui_script::install_vm(w, std::move(*host));
        feed = w.register_system("feed_char", &quarnel_app::ui_char::feed_char);
        run();  // the first run tells the new interface everything
        run();
        (void)events();
    }
    // The interface events fired since the last call.
    size_t events() { return quarnel_app::ui_script::installed_vm(w)->take_tapped_events().size(); }
    void run() {
        if (!w.run_system(feed)) std::abort();
    }
    // Marks the player's object changed without changing a value.
    void touch_player() { (void)w.get_mut<net::ObjectStore>(me); }
    void set_durability(uint32_t durability) {
        w.get_mut<net::ObjectStore>(*w.res<net::GuidIndex>()->find(changing))->fields =
            worn_item(kArmourEntry + kChangingSlot, durability).build();
    }

    // The raw walk: the same update fields the feed reads, folded into one number.
    uint64_t walk() const {
        const ObjectFields& p = w.get<net::ObjectStore>(me)->fields;
        uint64_t sum = 0;
        for (uint8_t s = 0; s < 5; ++s) sum += p.unit_stat(s).value_or(0);
        for (uint8_t r = 0; r < 7; ++r) sum += p.unit_resistance(r).value_or(0);
        sum += uint64_t(p.unit_min_damage().value_or(0)) + p.unit_attack_power().value_or(0);
        for (uint16_t f : {126, 127, 128, 135, 136, 137, 166, 168, 169, 171, 172, 1106, 1107, 1108})
            sum += p.get_u32(f).value_or(0);
        for (uint8_t k = 0; k < kSkillSlots; ++k)
            if (const auto slot = p.player_skill(k)) sum += slot->skill_id + slot->value;
        sum += p.player_ammo_id().value_or(0);
        const auto& index = *w.res<net::GuidIndex>();
        const auto& templates = *w.res<items::Items>();
        const auto read_item = [&](uint64_t guid) {
            const auto entity = index.find(guid);
            const net::ObjectStore* store = entity ? w.get<net::ObjectStore>(*entity) : nullptr;
            if (!store) return;
            const ObjectFields& f = store->fields;
            const uint32_t entry = f.object_entry().value_or(0);
            sum += entry + f.gameobject_state().value_or(0) + f.item_durability().value_or(0) +
                   f.item_max_durability().value_or(0) + f.item_flags().value_or(0) + f.unit_charmed_by().value_or(0) +
                   f.item_random_properties_id();
            for (uint8_t e = 0; e < 7; ++e) sum += f.item_enchant(e).value_or(0);
            if (const items::ItemInfo* t = templates.template_cached(entry)) sum += t->name.size() + t->quality;
        };
        for (uint8_t s = 0; s < kWornSlots + kBagSlots; ++s) read_item(p.player_inv_slot(s).value_or(0));
        for (uint8_t b = 0; b < kBankBags; ++b) read_item(p.player_bank_bag_slot(b).value_or(0));
        return sum;
    }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times `prepare(); feed` beside one raw walk per iteration and reports both and their ratio.
template <class Prepare>
void feed_against_walk(benchmark::State& state, Prepare prepare) {
    Bench b;
    double feed_total = 0, walk_total = 0;
    uint64_t iteration = 0;
    size_t events = 0;
    for (auto _ : state) {
        prepare(b, iteration++);
        const auto start = std::chrono::steady_clock::now();
        b.run();
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b.walk());
        const auto end = std::chrono::steady_clock::now();
        feed_total += seconds(middle - start);
        walk_total += seconds(end - middle);
        state.SetIterationTime(seconds(middle - start));
        events += b.events();
    }
    state.counters["ratio"] = walk_total > 0 ? feed_total / walk_total : 0.0;
    state.counters["feed_us"] = 1e6 * feed_total / double(state.iterations());
    state.counters["walk_us"] = 1e6 * walk_total / double(state.iterations());
    // Interface events per feed run: 0 unless the run pushed something.
    state.counters["events"] = double(events) / double(state.iterations());
}

void BM_RawFieldWalk(benchmark::State& state) {
    Bench b;
    for (auto _ : state) benchmark::DoNotOptimize(b.walk());
}

void BM_FeedCharRebuildEveryView(benchmark::State& state) {
    feed_against_walk(state, [](Bench& b, uint64_t) { b.touch_player(); });
}

void BM_FeedCharRebuildAndPush(benchmark::State& state) {
    feed_against_walk(state, [](Bench& b, uint64_t i) {
        b.set_durability(uint32_t(50 + i % 40));
        b.touch_player();
    });
}

void BM_FeedCharGatedSkip(benchmark::State& state) {
    feed_against_walk(state, [](Bench&, uint64_t) {});
}

BENCHMARK(BM_RawFieldWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedCharRebuildEveryView)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedCharRebuildAndPush)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeedCharGatedSkip)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace ui_char_bench

BENCHMARK_MAIN();

// The container feed's cost when one slot changed, over the cost of a frame in which nothing did.
//
// The player carries a full backpack, four full 16-slot bags, a full bank with six full 16-slot bank
// bags and a full keyring of 12 keys (212 occupied slots, every template cached). Each iteration changes the
// stack count of one item in the third bag and runs `feed_containers` into a script host: the gate
// opens, every slot view is rebuilt and compared, the one changed bag is pushed with its
// "ITEM_LOCK_CHANGED" and "BAG_UPDATE". In the same iteration the feed runs once more with nothing
// changed, so its gate stays closed. "ratio" is changed-run time / closed-gate time: what one changed
// slot costs over a quiet frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_items/feed.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"

namespace feed_containers_bench {

namespace net = ::quarnel_app::net;
namespace items = quarnel_app::items;
namespace ui_items = quarnel_app::ui_items;
namespace feed_world = quarnel_app::ui_items::feed_world;
using feed_world::Fields;

constexpr uint32_t kBagSize = 16;
constexpr uint32_t kCloth = 2589, kBag = 4245, kKey = 5396;

items::ItemInfo info(std::string name, uint32_t bag_family = 0) {
    items::ItemInfo i;
    i.name = std::move(name);
    i.quality = 1;
    i.bag_family = bag_family;
    return i;
}

struct Bench {
    engine::World w;
    engine::SystemId feed;
    uint64_t next = 0x4000000000000100ull;
    uint64_t changing = 0;
    size_t slots = 0;

    uint64_t item(Fields fields, bool container = false) {
        const uint64_t guid = next++;
        feed_world::add_item(w, guid, fields, container);
        return guid;
    }
    uint64_t cloth() {
        ++slots;
        return item(feed_world::item_fields(kCloth, 20));
    }
    uint64_t full_bag() {
        Fields bag = feed_world::item_fields(kBag).set(48, kBagSize);
        for (uint32_t s = 0; s < kBagSize; ++s) bag.guid(feed_world::bag_slot_field(s), cloth());
        return item(bag, true);
    }

    Bench() {
        auto host = quarnel_ui::script::UiScript::create();
        if (!host) {
            std::fprintf(stderr, "feed_containers bench: host: %s\n", host.error().message.c_str());
            std::abort();
        }
        quarnel_app::ui_script::install_vm(w, std::move(*host));
        feed_world::init_feed_resources(w, quarnel_app::ui_script::UiClock{100.0, std::chrono::steady_clock::now()});
        auto& templates = *w.res_mut<items::Items>();
        templates.insert_template(kCloth, info("Linen Cloth"));
        templates.insert_template(kBag, info("Small Silk Pack"));
        templates.insert_template(kKey, info("Cell Key", 9));

        Fields me = Fields{}.guid(0, 0x10).set(2, 0x19).set(34, 60);
        for (uint32_t s = 0; s < ui_items::kBackpackSlots; ++s) me.guid(feed_world::pack_field(s), cloth());
        for (uint32_t b = 0; b < ui_items::kBagSlots; ++b) me.guid(feed_world::inv_field(19 + b), full_bag());
        for (uint32_t s = 0; s < ui_items::kBankSlots; ++s) me.guid(feed_world::bank_field(s), cloth());
        for (uint32_t b = 0; b < ui_items::kBankBagSlots; ++b) me.guid(feed_world::bank_bag_field(b), full_bag());
        for (uint32_t s = 0; s < 12; ++s) {
            ++slots;
            me.guid(feed_world::keyring_field(s), item(feed_world::item_fields(kKey)));
        }
        const engine::Entity self = w.spawn(net::Guid{0x10}, net::ObjectStore{me.build()}, net::SelfPlayer{});
        w.res_mut<net::GuidIndex>()->map[0x10] = self;
        // The first stack of the third bag changes from frame to frame.
        const net::ObjectStore* bag = w.get<net::ObjectStore>(*w.res<net::GuidIndex>()->find(*me.build().player_inv_slot(21)));
        changing = bag->fields.container_slot(0).value_or(0);
        feed = w.register_system("feed_containers", &ui_items::feed::feed_containers);
        run();  // the first run tells the new interface everything
    }
    void run() {
        if (!w.run_system(feed)) std::abort();
    }
    void restack(uint32_t count) {
        w.get_mut<net::ObjectStore>(*w.res<net::GuidIndex>()->find(changing))->fields =
            feed_world::item_fields(kCloth, count).build();
    }
};

void BM_OneChangedSlotAgainstAClosedGate(benchmark::State& state) {
    Bench b;
    double changed_total = 0, closed_total = 0;
    uint32_t count = 1;
    for (auto _ : state) {
        b.restack(count = count % 19 + 1);
        const auto start = std::chrono::steady_clock::now();
        b.run();
        const auto middle = std::chrono::steady_clock::now();
        b.run();
        const auto end = std::chrono::steady_clock::now();
        const double changed = std::chrono::duration<double>(middle - start).count();
        changed_total += changed;
        closed_total += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(changed);
    }
    state.counters["ratio"] = closed_total > 0 ? changed_total / closed_total : 0.0;
    state.counters["changed_us"] = 1e6 * changed_total / double(state.iterations());
    state.counters["closed_us"] = 1e6 * closed_total / double(state.iterations());
    state.counters["slots"] = double(b.slots);
}

BENCHMARK(BM_OneChangedSlotAgainstAClosedGate)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace feed_containers_bench

BENCHMARK_MAIN();

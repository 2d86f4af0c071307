// The auction plug-in over a small world with a real interpreter: the player (GUID kMe) with a
// backpack, an open house at kAuctioneer on demand, server events dispatched through the plug-in's
// handlers, the feed and the drain run as their own systems, the engine clock set by hand, and the
// command channel read back.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_auction/auction_houses.hpp"
#include "quarnel_app/interface/ui_auction/feed.hpp"
#include "quarnel_app/interface/ui_auction/plugin.hpp"
#include "quarnel_app/interface/ui_auction/requests.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_ui/script/model.hpp"

namespace auction_test {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace amsg = quarnel_protocol::messages::mail;
namespace unit_app = quarnel_app::ui_unit::unit_app;
using K = ev::SessionEventKind;
using quarnel_app::ui_auction::AuctionListEntry;
using quarnel_app::ui_auction::AuctionOpen;

constexpr uint64_t kMe = 0x10, kSeller = 0x20, kAuctioneer = 0xF130000000000042ull;
constexpr uint32_t kBoots = 2400, kHouse = 1;

inline AuctionListEntry auction(uint32_t id, uint32_t item = kBoots, uint32_t buyout = 0) {
    AuctionListEntry e;
    e.id = id;
    e.entry = item;
    e.count = 1;
    e.owner = kSeller;
    e.start_bid = 100;
    e.buyout = buyout;
    e.time_left_ms = 3'600'000;
    return e;
}

inline quarnel_app::items::ItemInfo item_named(std::string name) {
    quarnel_app::items::ItemInfo info;
    info.name = std::move(name);
    info.quality = 2;
    return info;
}

struct AuctionApp : unit_app::UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::SystemId feed;
    engine::SystemId drain;

    AuctionApp() {
        app.add_plugin(quarnel_app::ui_auction::UiAuctionPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(engine::FrameTime{});
        feed = w.register_system("feed_auction", &quarnel_app::ui_auction::feed_auction);
        drain = w.register_system("drain_auction", &quarnel_app::ui_auction::drain_auction);
        // The player with an item in the first backpack slot.
        spawn(kMe, {{0, uint32_t(kMe)}, {2, 0x19}, {532, 0x4242}, {533, 0x4000'0000}}, true);
    }

    AuctionOpen& house() { return *w.res_mut<AuctionOpen>(); }
    quarnel_app::items::Items& items() { return *w.res_mut<quarnel_app::items::Items>(); }
    void at(double seconds) {
        w.res_mut<engine::FrameTime>()->advance_to(
            std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(seconds)));
    }

    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        qnet::handlers::dispatch(w, std::move(v));
    }
    template <class T>
    void send(K kind, T payload) {
        send(ev::SessionEvent(kind, std::move(payload)));
    }
    void hello(uint64_t auctioneer = kAuctioneer) { send(K::AuctionHello, amsg::AuctionHello{auctioneer, kHouse}); }
    void list(K kind, std::vector<AuctionListEntry> entries, uint32_t total) {
        send(kind, amsg::AuctionListResult{std::move(entries), total});
    }

    // One run of the feed; the events it fired, in order.
    std::vector<std::string> run_feed() {
        EXPECT_TRUE(w.run_system(feed));
        return events();
    }
    // One run of the drain; the auction commands it sent, each as its debug text (the name and item
    // questions of the rows it resolved are left out).
    std::vector<std::string> run_drain() {
        EXPECT_TRUE(w.run_system(drain));
        std::vector<std::string> out;
        for (const auto& c : app_test::take_sent(channel.second))
            if (auto text = c.debug(); text.starts_with("Auction")) out.push_back(std::move(text));
        return out;
    }
    // The texts of the lines shown since the last call: the interface's message events and the
    // system chat lines.
    std::vector<std::string> shown_lines() {
        std::vector<std::string> out;
        for (auto& e : unit_app::only(events(), {"UI_INFO_MESSAGE", "UI_ERROR_MESSAGE"}))
            out.push_back(e.substr(e.find(' ') + 1));
        for (auto& line : chat_lines()) out.push_back(std::move(line));
        return out;
    }
    std::vector<qnet::ClientCommandKind> sent_kinds() { return app_test::take_sent_kinds(channel.second); }
    quarnel_ui::script::model::ModelMut model() { return quarnel_ui::script::model::borrow_mut(vm().lua()); }
};

}  // namespace auction_test

// The loot window's test pieces: loot items and item templates, a command channel read back as the
// commands' debug texts, and the loot plug-in over a real interpreter whose fired events are written
// down, with the resources the feed and the drain read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/sound/ui.hpp"
#include "quarnel_app/target/click.hpp"
#include "quarnel_app/tests/recording.hpp"
#include "quarnel_app/tests/ui_unit/unit_app.hpp"
#include "quarnel_app/ui_loot/move_start.hpp"
#include "quarnel_app/ui_loot/plugin.hpp"
#include "quarnel_app/ui_loot/state.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_loot::loot_app {

using quarnel_protocol::messages::items::ItemInfo;
using quarnel_protocol::messages::loot::LootItem;
namespace qnet = ::quarnel_app::net;

constexpr uint64_t kBoar = 0xF130'0000'0101'0001, kChest = 0xF110'0000'0202'0002, kPouch = 0x4000'0000'0000'0033;
constexpr uint32_t kSword = 2000, kCloth = 2589, kRing = 4000, kGem = 818;

inline LootItem item(uint8_t slot, uint32_t entry, uint32_t count = 1, uint8_t slot_type = 0,
                     uint32_t random_property = 0) {
    LootItem i;
    i.slot = slot;
    i.entry = entry;
    i.count = count;
    i.display_id = 100 + slot;
    i.random_property = random_property;
    i.slot_type = slot_type;
    return i;
}

inline ItemInfo info(std::string name, uint32_t quality, uint32_t bonding = 0) {
    ItemInfo i;
    i.name = std::move(name);
    i.quality = quality;
    i.bonding = bonding;
    return i;
}

struct Commands {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands net{channel.first};
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
};

}  // namespace quarnel_app::ui_loot::loot_app

// The open stable master window: which master it is open on, the pets the server last listed and
// the stable slots bought; the refused purchases waiting to be shown; the slot price table; and the
// window's place among the NPC windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_stable {

using StabledPet = quarnel_protocol::messages::pvp::StabledPet;
// StableSlotPrices.dbc, inserted by the entity setup when it loads.
using StableSlotPrices = entities::StableSlotPrices;

struct StableOpen {
    std::optional<uint64_t> master;  // absent: closed
    std::vector<StabledPet> pets;    // slot 0 is the pet with the player, 1 and up the stable's
    uint8_t purchased_slots = 0;
    // A list arrived that the feed has not seen yet.
    bool listed = false;

    void open(uint64_t at, uint8_t purchased, std::vector<StabledPet> listed_pets) {
        master = at;
        purchased_slots = purchased;
        pets = std::move(listed_pets);
        listed = true;
    }
    void clear() { *this = StableOpen{}; }
};

// The interface message keys of refused stable actions, in arrival order; the feed empties it.
struct StableErrors {
    std::vector<std::string_view> keys;
};

}  // namespace quarnel_app::ui_stable

namespace quarnel_app::ui_session {

// Walking away from the stable master closes the window without telling the server.
template <>
struct NpcSession<ui_stable::StableOpen> {
    static std::optional<uint64_t> npc(const ui_stable::StableOpen& s) { return s.master; }
    static void close(ui_stable::StableOpen& s) { s.clear(); }
};

}  // namespace quarnel_app::ui_session

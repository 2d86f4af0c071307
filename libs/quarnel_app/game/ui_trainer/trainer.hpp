// The open trainer window: the trainer, the services it listed with their states kept current, its
// greeting and type; the refused purchases waiting to be logged; and the spells whose tooltips the
// window may show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_app::ui_trainer {

using TrainerSpell = quarnel_protocol::messages::gossip::TrainerSpell;

struct TrainerOpen {
    // The trainer's GUID while the window is open.
    std::optional<uint64_t> trainer;
    // In the server's order; the state bytes are re-derived on the client between lists.
    std::vector<TrainerSpell> services;
    std::string greeting;
    // 1 talent trainer, 2 trade-skill trainer, anything else an ordinary one.
    uint32_t trainer_type = 0;
    // A list opened: the interface's list state (filters, headers, selection) starts afresh once.
    bool list_reset_pending = false;
    // Something the service states depend on changed: derive every state again.
    bool rederive_pending = false;

    // A list arrived; the re-derive flag stays as it was.
    void open(uint64_t at, uint32_t type, std::vector<TrainerSpell> listed, std::string text) {
        trainer = at;
        trainer_type = type;
        services = std::move(listed);
        greeting = std::move(text);
        list_reset_pending = true;
    }
    void clear() { *this = TrainerOpen{}; }
};

// The failure codes of refused purchases, in arrival order; the feed empties it.
struct TrainerErrors {
    std::vector<uint32_t> codes;
};

// The spells the open trainer window offers, whose tooltips the interface may show, ascending and
// without duplicates: those of the player's book and those of the pet's.
struct TrainerTooltipSubjects {
    std::vector<uint32_t> tooltip_spells;
    std::vector<uint32_t> pet_spells;
    bool operator==(const TrainerTooltipSubjects&) const = default;
};

}  // namespace quarnel_app::ui_trainer

// What the pet book sends: the autocast switches the interface queued from the book, and a cast of a
// pet-book spell, which the script calls hand over.
#pragma once

#include <cstdint>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/drain.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_pet_book {

// After the interface input and the script calls: each queued switch, in order, flips the autocast
// state of the pet's entry for that spell and tells the server. A pet whose actions are not usable
// refuses it; without a pet everything queued is dropped.
void drain_pet_book(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                    engine::ResMut<ui_pet::PetBar> bar,
                    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, ui_pet::PetUnit unit);

// A cast of a pet-book spell at the selection, or at the player when `on_self`. A spell whose
// toggled aura sits on the pet cancels that aura instead. Nothing is tested or started on this path:
// the server decides.
void cast_pet_spell(ui_pet::drain::PetPress& press, uint32_t spell, bool on_self);

// One cast as a one-shot system, for the script call dispatch.
struct CastAsk {
    uint32_t spell = 0;
    bool on_self = false;
};
void serve_cast(engine::In<CastAsk> ask, ui_pet::drain::PetPress press);

}  // namespace quarnel_app::ui_pet_book

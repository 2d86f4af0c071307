// The cursor's records by name: the payload structs and the payload variant over them, the item and
// the requests the verbs leave behind, and the shape, for headers that pass them without reading
// them (the interface host). The records are defined in cursor/payload.hpp, the shape in
// cursor/shape.hpp.
#pragma once

#include <cstdint>
#include <variant>

namespace quarnel_ui::script::cursor {

struct CursorItem;
struct ContainerMove;
struct BagAutoStore;
struct ItemDestroy;
struct CursorState;
enum class CursorShape : uint8_t;

namespace payload {
struct Item;
struct Spell;
struct Action;
struct Macro;
struct PetAction;
struct MerchantOffer;
struct StabledPet;
struct Money;
}  // namespace payload

// What the cursor carries: at most one of these.
using CursorPayload = std::variant<payload::Item, payload::Spell, payload::Action, payload::Macro, payload::PetAction,
                                   payload::MerchantOffer, payload::StabledPet, payload::Money>;

}  // namespace quarnel_ui::script::cursor

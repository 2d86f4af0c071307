// The stable master window as the game side stores it, the selection scripts make in it, and the
// verbs they leave for the game side.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarnel_ui::script::stable {

struct StablePetSlot {
    std::string name{};
    std::vector<std::string> food_types{};
    std::optional<std::string> icon{};
    std::optional<std::string> family{};
    std::optional<std::string> loyalty{};
    uint32_t pet_number = 0;  // what the stable messages name the pet by
    uint32_t level = 0;
    bool operator==(const StablePetSlot&) const = default;
};

struct StableState {
    // 0 the current pet, 1 and 2 the stable slots; absent: no pet there.
    std::array<std::optional<StablePetSlot>, 3> slots{};
    uint32_t num_slots = 0;       // stable slots bought (0 to 2)
    uint32_t next_slot_cost = 0;  // copper; 0 when there is none to buy
    bool has_active_pet = false;
    bool operator==(const StableState&) const = default;
};

// A verb for the game side.
struct StableIntent {
    struct Stable {  // the current pet into a free stable slot
        bool operator==(const Stable&) const = default;
    };
    struct Unstable {
        uint32_t pet_number = 0;
        bool operator==(const Unstable&) const = default;
    };
    struct Swap {  // the current pet for this stabled one
        uint32_t pet_number = 0;
        bool operator==(const Swap&) const = default;
    };
    struct BuySlot {
        bool operator==(const BuySlot&) const = default;
    };
    std::variant<Stable, Unstable, Swap, BuySlot> intent;
    bool operator==(const StableIntent&) const = default;
};

// The selection: -1 the current pet, 0 nothing, any other value the pet number of a stabled pet.
// Kept in 64 bits so that a pet number at or above 2^31 can never read as the current pet.
inline constexpr int64_t kCurrentPet = -1;

struct StableData {
    std::optional<StableState> state{};  // absent while no stable master window is open
    int64_t selection = 0;
    std::vector<StableIntent> intents{};
    bool close = false;
};

}  // namespace quarnel_ui::script::stable

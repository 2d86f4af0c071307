// The death state the script model keeps: the game side's latest snapshot and the death requests
// the interface queued since the game side last took them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel_ui::script::death {

// What the death dialogs read; the game side replaces it whole with every store.
struct DeathUiState {
    std::optional<std::string> res_sickness_duration;  // as the interface shows it
    std::optional<std::string> soulstone;               // the self-resurrection's text, if any
    std::optional<float> release_time_left;             // seconds; none while no release timer runs
    float corpse_recovery_delay = 0.0f;                 // seconds
    bool res_has_sickness = false;
    bool res_has_timer = false;
    bool near_spirit_healer = false;
    bool operator==(const DeathUiState&) const = default;
};

// One death request, in the byte the game side reads.
enum class DeathAction : uint8_t {
    Release = 0,           // RepopMe
    RetrieveCorpse = 1,    // RetrieveCorpse
    AcceptResurrect = 2,   // AcceptResurrect
    DeclineResurrect = 3,  // DeclineResurrect
    AcceptXpLoss = 4,      // AcceptXPLoss
    UseSoulstone = 5,      // UseSoulstone
};

}  // namespace quarnel_ui::script::death

// The guild charter as the game side stores it (the shown charter with its signers, the open
// registrar's price) and the charter verbs the interface leaves for the game side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarnel_ui::script::petition {

// The shown charter.
struct PetitionRecordView {
    std::string kind{};   // the type word as the game side gives it: "petition" or "charter"
    std::string title{};
    std::string body{};
    std::optional<std::string> owner{};  // none while the owner's name is not yet known
    int32_t max_signatures = 0;
    bool is_owner = false;
    bool operator==(const PetitionRecordView&) const = default;
};

// The charter snapshot, replaced whole.
struct PetitionState {
    std::vector<std::optional<std::string>> signers{};  // none while that signer's name is not yet known
    std::optional<PetitionRecordView> record{};         // none while no charter (or no record) is shown
    uint32_t charter_cost = 0;                          // copper at the open registrar; 0 without one
    bool can_sign = false;
    bool operator==(const PetitionState&) const = default;
};

// One charter verb for the game side.
struct PetitionRequest {
    struct Buy {  // a charter for this guild name at the open registrar
        std::string guild_name{};
        bool operator==(const Buy&) const = default;
    };
    struct TurnIn {
        bool operator==(const TurnIn&) const = default;
    };
    struct CloseRegistrar {
        bool operator==(const CloseRegistrar&) const = default;
    };
    struct TabardInfo {  // open the tabard designer of the registrar's NPC
        bool operator==(const TabardInfo&) const = default;
    };
    struct Sign {  // the byte sent with the signature
        uint8_t value = 0;
        bool operator==(const Sign&) const = default;
    };
    struct Offer {  // to the current target
        bool operator==(const Offer&) const = default;
    };
    struct Rename {
        std::string new_name{};
        bool operator==(const Rename&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    struct ShowError {  // the global string key of the interface error to show
        std::string key{};
        bool operator==(const ShowError&) const = default;
    };
    using Kind = std::variant<Buy, TurnIn, CloseRegistrar, TabardInfo, Sign, Offer, Rename, Close, ShowError>;
    Kind kind;
    bool operator==(const PetitionRequest&) const = default;
};

}  // namespace quarnel_ui::script::petition

// The queues through which the game's checks and the server's answers hand refusals, results and
// notices to the interface: spell-cast failures, mount results, pet-taming failures, keyed errors and
// finished texts. The action bar feed empties them once per run (ui_action/errors.hpp shows them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/ui_action/ui_error.hpp"
#include "quarnel_ui/messages.hpp"

namespace quarnel_app::ui_action {

using MsgKind = quarnel_ui::messages::MsgKind;
using MessageRow = quarnel_ui::messages::MessageRow;

enum class Caster : uint8_t { Player = 0, Pet = 1 };

// One queued spell-cast failure.
struct CastFail {
    std::optional<uint32_t> arg;  // an area, spell focus, mechanic or ammunition subclass
    uint32_t spell = 0;
    Caster caster = Caster::Player;
    uint8_t retried = 0;  // 1 only on an entry the drain put back to try again later
    uint8_t reason = 0;   // the served game's spell cast result
    bool operator==(const CastFail&) const = default;
};

// ---- the five queues, emptied once per run by the action bar feed -------------------------------

struct CastErrors {
    std::vector<CastFail> failures;
    // A refusal of the player's own cast before it was sent, shown as the server's would be.
    void push_local(uint32_t spell, uint8_t reason) { failures.push_back({std::nullopt, spell, Caster::Player, 0, reason}); }
    void push_local_arg(uint32_t spell, uint8_t reason, uint32_t arg) {
        failures.push_back({arg, spell, Caster::Player, 0, reason});
    }
    void push_pet(uint32_t spell, uint8_t reason) { failures.push_back({std::nullopt, spell, Caster::Pet, 0, reason}); }
    void push(CastFail failure) { failures.push_back(failure); }
};

// (mount: a mount result rather than a dismount result, the result code).
struct MountErrors {
    std::vector<std::pair<bool, uint32_t>> results;
};

// The served game's pet-taming failure codes.
struct PetTameFailures {
    std::vector<uint8_t> codes;
};

struct UiErrorKeys {
    std::vector<UiError> errors;
    void push(UiError error) { errors.push_back(std::move(error)); }
    // A key whose template takes no values, or only texts.
    void push(std::string_view key, std::vector<std::string> texts = {}) {
        errors.push_back(UiError::strings(key, std::move(texts)));
    }
    void push_all(const std::vector<UiError>& lines) { errors.insert(errors.end(), lines.begin(), lines.end()); }
};

// Finished texts, shown as information lines (UI_INFO_MESSAGE) or error lines (UI_ERROR_MESSAGE).
struct UiErrorTexts {
    std::vector<std::pair<std::string, MsgKind>> texts;
    void info(std::string text) { texts.emplace_back(std::move(text), MsgKind::Info); }
    void error(std::string text) { texts.emplace_back(std::move(text), MsgKind::Error); }
};

}  // namespace quarnel_app::ui_action

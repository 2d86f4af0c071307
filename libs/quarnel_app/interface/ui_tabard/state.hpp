// The open tabard designer: the vendor it is open at, the save results waiting to be shown, the
// pending save and the one-shot open and close flags; and its place among the NPC windows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_app/interface/ui_session/session.hpp"

namespace quarnel_app::ui_tabard {

// The message of each save result code; code 5 has none.
inline constexpr std::array<std::string_view, 5> kSaveResultKeys{
    "ERR_GUILDEMBLEM_SUCCESS", "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS", "ERR_GUILDEMBLEM_NOGUILD",
    "ERR_GUILDEMBLEM_NOTGUILDMASTER", "ERR_GUILDEMBLEM_NOTENOUGHMONEY"};
inline constexpr uint32_t kLastSaveResult = 5;

struct TabardOpen {
    std::optional<uint64_t> vendor;       // the tabard vendor while the designer is open
    std::vector<std::string_view> messages;  // result keys the feed shows next
    uint32_t failed_results = 0;          // failed save results since the feed last ran
    bool save_pending = false;            // a save was sent and its result has not arrived
    bool opened = false;
    bool closed = false;

    // Takes the server's save result; true when the emblem was saved. A code the server does not
    // define is ignored and the save stays pending.
    bool apply_result(uint32_t code);
    // Forgets the vendor; the interface hears of it when a vendor was set.
    void close();
};

}  // namespace quarnel_app::ui_tabard

namespace quarnel_app::ui_session {

// Walking away from the tabard vendor closes the designer without telling the server.
template <>
struct NpcSession<ui_tabard::TabardOpen> {
    static std::optional<uint64_t> npc(const ui_tabard::TabardOpen& s) { return s.vendor; }
    static void close(ui_tabard::TabardOpen& s) { s.close(); }
};

}  // namespace quarnel_app::ui_session

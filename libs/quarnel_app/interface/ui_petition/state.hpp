// Guild charters and the guild registrar: the registrar window an NPC that sells charters opens, the
// charter shown with its signers, the charter records asked from the server once per id (which also
// serve the charter tooltips in bags), and the lines the charter's results queue for the feed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_ui/script/container/state.hpp"

namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_petition {

using quarnel_protocol::messages::guild::PetitionQueryResponse;
using quarnel_protocol::messages::guild::PetitionShowList;
using quarnel_protocol::messages::guild::PetitionShowSignatures;

// A charter record is the server's answer to a petition query, kept whole. The window reads its
// title (the guild name), body and owner, and two of the words after the body: bit 0 of the first
// marks a guild charter, the second is the number of signatures the charter asks for.
using Record = PetitionQueryResponse;
[[nodiscard]] constexpr bool is_charter(const Record& record) { return (record.flags & 1u) != 0; }
[[nodiscard]] constexpr uint32_t signatures_needed(const Record& record) { return record.min_signatures; }

// The NPC flags a guild registrar carries: it sells charters (petitioner) and designs tabards.
inline constexpr uint32_t kPetitionerFlag = 0x200;
inline constexpr uint32_t kTabardDesignerFlag = 0x400;

// The open registrar window: its NPC and the charter's price in copper.
struct RegistrarWindow {
    uint64_t npc = 0;
    uint32_t cost = 0;
    bool operator==(const RegistrarWindow&) const = default;
};

struct GuildRegistrarState {
    std::optional<RegistrarWindow> window;  // none while closed

    // Opens (or re-aims) the window for a charter list from an NPC known to carry both registrar
    // flags whose first entry is offered; otherwise leaves the state alone, logs why and says false.
    bool open(const PetitionShowList& list, bool npc_known, uint32_t npc_flags);
    void close() { window.reset(); }
    [[nodiscard]] uint64_t npc() const { return window ? window->npc : 0; }
};

struct PetitionState {
    // Lines for the feed to show, queued by the handlers and the drain.
    std::vector<ui_action::UiError> messages;
    // The signers of the shown charter in server order, then as their signatures arrive; none while
    // no charter is shown.
    std::optional<std::vector<uint64_t>> signers;
    uint64_t petition = 0;  // the charter item shown
    uint64_t owner = 0;     // its owner, as the signatures message named him
    uint32_t petition_id = 0;
    query_cache::PetitionRecords records;
    // Moves on with every stored or renamed record; the bag tooltips watch it.
    uint64_t records_revision = 0;
    // A signature for the shown charter went out and the player's own result has not come back.
    bool sign_sent = false;

    [[nodiscard]] bool shown() const { return signers.has_value(); }
    // The record of the shown charter's id, without asking; none when unknown or answered unknown.
    [[nodiscard]] const Record* shown_record() const;

    // Stores the server's answer under its petition id.
    void apply_record(Record answer);
    // Shows the charter of a signatures message and asks for its record once.
    void show(const PetitionShowSignatures& message, ::quarnel_app::net::NetCommands* commands);
    // Asks for the shown charter's record when it is neither cached nor asked already.
    void request_record(::quarnel_app::net::NetCommands* commands) const;
    void close() { signers.reset(); }
    // Adds a signer to the shown charter (once) when `charter` is the one shown and returns his
    // name once known (the name is asked for once); none otherwise.
    std::optional<std::string> append_signer(uint64_t charter, uint64_t signer, const names::NameCache& names,
                                             ::quarnel_app::net::NetCommands* commands);
    // The world session ended: the view, the pending signature and the lines go; the records stay.
    void clear_session();
    // The tooltip of a charter item carrying that petition id: its record is asked for once with the
    // item, and the owner's name once the record is known. None for id 0 and while the record is
    // missing, asked or answered unknown.
    std::optional<quarnel_ui::script::container::PetitionSlotView> tooltip_view(
        uint32_t petition_id, uint64_t item, const names::NameCache* names,
        ::quarnel_app::net::NetCommands* commands) const;
    // Records asked and never answered are asked again after the next world login.
    void clear_pending() { records.clear_pending(); }
};

}  // namespace quarnel_app::ui_petition

// One inbox letter as the interface reads it (GetInboxHeaderInfo, GetInboxText, GetInboxItem,
// GetInboxInvoiceInfo, InboxItemCanDelete): the attached item, the sender's name, the stationery,
// the letter text with its $-tokens filled in, and for the auction house's letters a readable
// subject and the invoice. Whatever is not known yet (a template, a name, the text) stays empty and
// is asked for; the row fills in on a later frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_app/session/items/enchant_lines.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_formats::items {
class ItemDisplayCatalog;
}
namespace quarnel_formats::stationery {
class StationeryCatalog;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::npc_text {
struct TextSubject;
}
namespace quarnel_app::world_state {
struct WorldStates;
}

namespace quarnel_app::ui_mail {

using MailInboxRow = quarnel_ui::script::mail::MailInboxRow;
using MailTextCache = query_cache::QueryCache<uint32_t, std::string>;

// The stationery of a game master's letter.
inline constexpr uint32_t kGmStationery = 61;

// The interface's global string for the action of an auction-house subject; none past 5.
[[nodiscard]] std::optional<std::string_view> auction_subject_key(uint32_t action);

// What a row reads besides its letter. Every source may be missing: the fields it fills stay empty.
// Unknown item templates and names are asked for once through `commands`.
struct RowSources {
    const MailTextCache* texts = nullptr;  // the letters' texts; read only, the drain asks for them
    const items::Items* items = nullptr;
    const quarnel_formats::items::ItemDisplayCatalog* displays = nullptr;
    const quarnel_formats::stationery::StationeryCatalog* stationery = nullptr;
    const names::NameCache* names = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    items::RollCatalogs rolls;
    const npc_text::TextSubject* player = nullptr;           // for the $-tokens
    const world_state::WorldStates* world_states = nullptr;  // none reads as no world states
    quarnel_ui::strings::Lookup globals;                     // the interface's global strings
};

[[nodiscard]] MailInboxRow resolve_row(const MailListEntry& entry, const RowSources& from);

}  // namespace quarnel_app::ui_mail

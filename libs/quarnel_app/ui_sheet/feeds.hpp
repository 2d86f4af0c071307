// The reputation feed's conversion of the standings into the reputation rows, and its memo per
// interpreter (it stores only what changed).
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/net/session_world.hpp"
#include "quarnel_app/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/reputation/state.hpp"

namespace quarnel_formats::factions {
class FactionCatalog;
}

namespace quarnel_app::ui_sheet {

using ReputationState = quarnel_ui::script::reputation::ReputationState;

// The reputation rows of the standings the server sent, named by the faction table (a list id the
// table does not name is left out); hidden entries are not visible. `race` and `class_id` pick the
// base standing. Without a table there are no rows.
ReputationState reputation_rows(const net::Reputations& reputations, const quarnel_formats::factions::FactionCatalog* catalog,
                                uint8_t race, uint8_t class_id, std::optional<int32_t> watched);

// ---- memos -------------------------------------------------------------------------------------

struct SheetMemo {
    std::optional<ReputationState> reputation;
};

struct SheetFeedMemos {
    ui_script::VmMemo<SheetMemo> memo;
};

}  // namespace quarnel_app::ui_sheet

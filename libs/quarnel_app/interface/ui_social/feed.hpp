// The social lists as the interface sees them. Every frame the feed turns the friend-status results
// into message lines (a result whose player's name is not known yet waits for it), builds the friend,
// ignore and who rows, pushes them whole, and announces the lists that changed; a short who answer
// goes to the chat frame instead of the who frame. The requests system beside it (requests.hpp)
// carries out what the interface asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_ui/script/social/state.hpp"

namespace quarnel_formats::area_table {
class AreaTableCatalog;
}
namespace quarnel_app::area {
struct AreaTableRes;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_social::feed {

using quarnel_ui::script::social::FriendInfo;
using quarnel_ui::script::social::WhoInfo;

inline constexpr std::string_view kTag = "ui_social";

// What the current interpreter was told: whether it has been fed once (a new one hears of both lists
// on its first frame), and the friend and ignore names in the row order it last heard announced. A
// name that arrives later names a row and may move the rows, so the list is announced again: the
// rows the interface drew and the rows its positions name never part.
struct FedLists {
    bool fed = false;
    std::vector<std::string> friends, ignores;
};
using FedSocial = ui_script::VmMemo<FedLists>;

// What the rows read: the cached names (asked for once when missing), the area names and the
// interface's global strings.
struct RowSources {
    const names::NameCache* names = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    const quarnel_formats::area_table::AreaTableCatalog* areas = nullptr;
    std::function<std::optional<std::string>(std::string_view key)> global;
};

// Rows in the order they are pushed, with the GUID behind each.
template <class Row>
struct OrderedRows {
    std::vector<Row> rows;
    std::vector<uint64_t> guids;
};

// The display name of a class or a race id; empty for an id without one.
[[nodiscard]] std::string_view class_name(uint32_t class_id);
[[nodiscard]] std::string_view race_name(uint32_t race_id);

// Both lists are in name order: named rows first, by the names' full Unicode lower case compared as
// bytes (a prefix first), the unnamed ones after them; equal names keep their list order.
[[nodiscard]] OrderedRows<FriendInfo> friend_rows(const SocialState& state, const RowSources& sources);
[[nodiscard]] OrderedRows<std::string> ignore_rows(const SocialState& state, const RowSources& sources);
[[nodiscard]] WhoInfo who_row(const WhoEntry& entry, const quarnel_formats::area_table::AreaTableCatalog* areas);

// The message key of a friend-status result code; none for a code without a line.
[[nodiscard]] std::optional<std::string_view> status_key(uint8_t result);

// The friend-status results as lines, in order: each result whose name is still unknown is kept in
// `waiting` (and its name asked for), a result without a key, or a named key for GUID 0, is dropped.
struct StatusLines {
    std::vector<ui_action::UiError> lines;
    std::vector<FriendStatus> waiting;
};
[[nodiscard]] StatusLines status_lines(std::span<const FriendStatus> results, const RowSources& sources);

// A short who answer as chat lines: one per entry in server order, then the total; lines whose
// global string is missing or whose text comes out empty are left out.
[[nodiscard]] std::vector<ui_action::Shown> who_chat_lines(const SocialState& state, const RowSources& sources);

// The 1-based row of the GUID, 0 for GUID 0 or a GUID not shown.
[[nodiscard]] uint32_t row_of(std::span<const uint64_t> order, uint64_t guid);

void feed_social(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<SocialState> state,
                 engine::Option<engine::Res<names::NameCache>> names,
                 engine::Option<engine::Res<area::AreaTableRes>> areas,
                 engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, ui_action::MessageSink sink,
                 engine::Local<FedSocial> fed);

}  // namespace quarnel_app::ui_social::feed

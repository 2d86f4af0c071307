// The realm list's whole state: the realms the logon server last sent, the region's categories
// (tabs), the sort, the highlighted row, the scroll, the refresh timer, whether the dialog is open
// and the realm last chosen; with the grouping, sorting and load classes the dialog shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/names/sort_key.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_formats/interface_tables.hpp"
#include "quarnel_protocol/realm_info.hpp"

namespace quarnel_app::realm_select {

enum class SortColumn : uint8_t { Characters = 0, Load = 1, Name = 2, Type = 3 };
struct SortKey {
    SortColumn column = SortColumn::Characters;
    bool descending = false;
    bool operator==(const SortKey&) const = default;
};

// Realm flag bits.
inline constexpr uint8_t kRealmRed = 0x01, kRealmDown = 0x02, kRealmRecommended = 0x20, kRealmNew = 0x40,
                         kRealmFull = 0x80;
inline constexpr size_t kVisibleRows = 18;
inline constexpr size_t kMaxTabs = 8;
inline constexpr float kRefreshSeconds = 5.0f;

// Population statistics over the whole list.
struct LoadStats {
    float mean = 1.0f, spread = 0.0f;
};
// −3 recommended, −2 new players, −1 low, 0 medium, +1 high, +2 full.
[[nodiscard]] int load_class(const quarnel_protocol::RealmInfo& realm, LoadStats stats);

using Bucket = std::vector<size_t>;

// What the Name column sorts by: the name in full Unicode lower case, compared as bytes.
using quarnel_app::names::name_sort_key;

struct Realms {
    std::optional<size_t> tab;  // 1-based among the non-empty buckets; none reads as 1
    std::optional<size_t> remembered_category;
    std::vector<quarnel_protocol::RealmInfo> realms;
    std::optional<std::string> highlight;
    std::optional<std::vector<quarnel_formats::cfg_categories::RealmCategory>> categories;
    std::optional<std::string> chosen;
    std::optional<std::string> env_realm;
    std::array<SortKey, 4> sort{{{SortColumn::Characters, false},
                                 {SortColumn::Load, false},
                                 {SortColumn::Name, false},
                                 {SortColumn::Type, false}}};
    size_t scroll = 0;
    float refresh_timer = 0.0f;
    bool is_open = false;
    // The dialog last closed by Cancel, its close button or Escape rather than by a confirmed realm:
    // over the login screen that cancel has ended the logon.
    bool cancelled = false;
    bool env_read = false;

    [[nodiscard]] static LoadStats stats(const std::vector<quarnel_protocol::RealmInfo>& realms);
    [[nodiscard]] std::vector<Bucket> buckets() const;
    [[nodiscard]] std::vector<std::string> tabs() const;
    // The index of the bucket the current tab shows (0 when the tab points past the non-empty ones).
    [[nodiscard]] size_t shown_bucket(const std::vector<Bucket>& buckets) const;
    // The current tab's realm indices in display order.
    [[nodiscard]] std::vector<size_t> rows() const;
    // The largest scroll: rows − 18, not below 0.
    [[nodiscard]] size_t scroll_limit() const;
    void open();
    void highlight_current();
    // Records the name as chosen and sends the pick; a failed send is dropped.
    void enter(const net::RealmChoice* sender, std::string_view name);
};

// Offers a request to the network thread without waiting; one the channel does not take (full or
// closed), or one without a sender, is dropped.
void send_realm_request(const net::RealmChoice* sender, net::RealmRequest request);

}  // namespace quarnel_app::realm_select

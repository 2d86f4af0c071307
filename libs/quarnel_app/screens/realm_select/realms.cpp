/*
 * Groups the realms into buckets by category, orders the shown bucket by four sort keys, and sets
 * up tab, scroll and highlight when the dialog opens. Data runs from buckets() through
 * shown_bucket() and row_keys() to sorted_positions(), and rows() hands back indices into
 * `realms`, not copies. Nothing is cached, so a result holds only until `realms`, `categories`,
 * `tab` or `sort` changes. A pick ends in send_realm_request(), which offers it to the network
 * side without waiting.
 */
#include "quarnel_app/screens/realm_select/realms.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <memory>

#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::realm_select {

using quarnel_protocol::RealmInfo;

namespace {

bool realm_type_is_pvp(uint32_t type) { return type == 1 || type == 3 || type == 5 || type == 8; }
bool realm_type_is_rp(uint32_t type) { return type == 6 || type == 7 || type == 8; }

}  // namespace

namespace {

// What the four sort columns compare, worked out once per realm rather than once per comparison.
struct RowKey {
    size_t index = 0;
    uint8_t characters = 0;
    int load = 0;
    std::string lower_name;
    bool pvp = false, rp = false;
};

// Answers in ascending order; the caller applies `descending`.
std::strong_ordering compare_column(const RowKey& a, const RowKey& b, SortColumn column) {
    switch (column) {
        case SortColumn::Characters: return b.characters <=> a.characters;  // more characters first
        case SortColumn::Load: return a.load <=> b.load;
        case SortColumn::Name: {
            const int c = a.lower_name.compare(b.lower_name);  // bytes, unsigned
            return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
        }
        // Ascending gives neither, RP only, PvP only, then both: type 8 is true for both tests and
        // so comes last.
        case SortColumn::Type:
            if (auto c = a.pvp <=> b.pvp; c != 0) return c;
            return a.rp <=> b.rp;
    }
    return std::strong_ordering::equal;
}

// The bucket's entries must be valid indices into `realms`; each key keeps its own so that rows()
// can map back after sorting.
std::vector<RowKey> row_keys(const std::vector<RealmInfo>& realms, const Bucket& bucket, LoadStats stats) {
    std::vector<RowKey> keys;
    keys.reserve(bucket.size());
    for (size_t i : bucket) {
        const RealmInfo& r = realms[i];
        keys.push_back({i, r.characters, load_class(r, stats), name_sort_key(r.name), realm_type_is_pvp(r.realm_type),
                        realm_type_is_rp(r.realm_type)});
    }
    return keys;
}

// The display order of the keys: positions into `keys`, sorted stably (keys stay where they are,
// so the sort moves small numbers rather than names).
std::vector<uint32_t> sorted_positions(const std::vector<RowKey>& keys, const std::array<SortKey, 4>& sort) {
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::stable_sort(order.begin(), order.end(), [&keys, &sort](uint32_t ia, uint32_t ib) {
        const RowKey &a = keys[ia], &b = keys[ib];
        // The first column that differs decides, and `descending` turns round that column alone. A
        // tie in all four answers false, which leaves the rows in bucket order.
        for (const SortKey& key : sort) {
            const auto c = compare_column(a, b, key.column);
            if (c != 0) return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    return order;
}

// The tab a remembered category opens on: the count of non-empty buckets up to and including the
// first non-empty one at or after the category's index; 1 when there is none.
size_t tab_for_category(const std::vector<Bucket>& buckets, std::optional<size_t> category) {
    if (!category) return 1;
    size_t count = 0;
    for (size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i].empty()) continue;
        ++count;
        // With bucket sizes 3, 0, 2 and category 1, bucket 0 counts 1, bucket 1 is skipped and
        // bucket 2 answers tab 2.
        if (i >= *category) return count;
    }
    return 1;
}

}  // namespace

int load_class(const RealmInfo& realm, LoadStats stats) {
    // Flags win over population, in this order: a realm both recommended and full is −3.
    if (realm.flags & kRealmRecommended) return -3;
    if (realm.flags & kRealmNew) return -2;
    if (realm.flags & kRealmFull) return 2;
    const double population = realm.population, mean = stats.mean, spread = stats.spread;
    if (mean - spread > population) return -1;
    if (population > mean + spread) return 1;
    return 0;  // also a population that is not a number
}

LoadStats Realms::stats(const std::vector<RealmInfo>& realms) {
    // One realm has no spread, and count − 1 below would be zero; the defaults are mean 1 and
    // spread 0.
    if (realms.size() <= 1) return {};
    float sum = 0.0f;
    for (const RealmInfo& r : realms) sum += r.population;
    const double count = double(realms.size());
    const float mean = float(double(sum) / count);
    float squares = 0.0f;
    for (const RealmInfo& r : realms) {
        const double d = double(r.population) - double(mean);
        squares += float(d * d);
    }
    // The sample standard deviation times 0.6. Populations 1 and 3 give mean 2 and spread about
    // 0.85, so low lies below 1.15 and high above 2.85.
    const float spread = float(std::sqrt(double(squares) / (count - 1.0)) * double(0.6f));
    return {mean, spread};
}

std::vector<Bucket> Realms::buckets() const {
    if (!categories || categories->empty()) {
        Bucket all(realms.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = i;
        return {std::move(all)};
    }
    const auto& cats = *categories;
    std::vector<Bucket> out(cats.size());
    for (size_t i = 0; i < realms.size(); ++i) {
        // Zone 0 falls to the first category. A zone that matches no category id lands in no
        // bucket, so that realm is not listed.
        const uint32_t number = realms[i].time_zone != 0 ? realms[i].time_zone : cats.front().id;
        for (size_t c = 0; c < cats.size(); ++c)
            if (cats[c].id == number) out[c].push_back(i);
    }
    return out;
}

// Skips empty buckets just as shown_bucket() does, so name i belongs to tab i + 1.
std::vector<std::string> Realms::tabs() const {
    std::vector<std::string> out;
    if (!categories) return out;
    const auto all = buckets();
    const size_t n = std::min(all.size(), categories->size());
    for (size_t i = 0; i < n; ++i)
        if (!all[i].empty()) out.push_back((*categories)[i].name);
    return out;
}

size_t Realms::shown_bucket(const std::vector<Bucket>& buckets) const {
    // None and 0 both read as tab 1. With bucket sizes 0, 4, 0, 2, tab 2 skips one filled bucket
    // and answers index 3.
    const size_t skip = std::max<size_t>(tab.value_or(1), 1) - 1;
    size_t seen = 0;
    for (size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i].empty()) continue;
        if (seen == skip) return i;
        ++seen;
    }
    return 0;
}

std::vector<size_t> Realms::rows() const {
    const auto all = buckets();
    if (all.empty()) return {};
    // The statistics cover the whole list, not the bucket, so a realm's load class is the same on
    // whichever tab it shows.
    const auto keys = row_keys(realms, all[shown_bucket(all)], stats(realms));
    std::vector<size_t> out;
    out.reserve(keys.size());
    for (uint32_t at : sorted_positions(keys, sort)) out.push_back(keys[at].index);
    return out;
}

size_t Realms::scroll_limit() const {
    const auto all = buckets();
    const size_t count = all.empty() ? 0 : all[shown_bucket(all)].size();
    return count > kVisibleRows ? count - kVisibleRows : 0;
}

void Realms::open() {
    is_open = true;
    cancelled = false;
    const size_t t = tab_for_category(buckets(), remembered_category);
    if (t <= kMaxTabs) tab = t;
    scroll = 0;
    // Has to follow the tab change, because it searches rows(), which holds the current tab's
    // realms only.
    highlight_current();
    refresh_timer = kRefreshSeconds;
}

void Realms::highlight_current() {
    if (!chosen) {
        highlight.reset();
        return;
    }
    for (size_t i : rows())
        if (cvars::ascii_iequals(realms[i].name, *chosen)) {
            // Takes the list's own spelling: `chosen` matches without regard to ASCII case, but
            // the screen looks the highlight up by exact name.
            highlight = realms[i].name;
            return;
        }
    highlight.reset();
}

void Realms::enter(const net::RealmChoice* sender, std::string_view name) {
    chosen = std::string(name);
    send_realm_request(sender, net::RealmRequest{net::RealmRequest::Kind::Name, std::string(name)});
}

void send_realm_request(const net::RealmChoice* sender, net::RealmRequest request) {
    if (!sender) return;
    auto tx = sender->tx;  // the sender's sends are not const; a copy shares its channel
    (void)tx.try_send(std::move(request));
}

}  // namespace quarnel_app::realm_select

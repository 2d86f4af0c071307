#include "quarnel_app/session/names/sort_key.hpp"

#include <algorithm>
#include <memory>

#include <unicode/ucasemap.h>

#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::names {

// Full Unicode lower-casing of the root locale (ß stays, İ becomes i + dot, a final sigma becomes
// ς). Names come off the wire: bytes that are no UTF-8 are left as they are.
std::string name_sort_key(std::string_view name) {
    struct CaseMapClose {
        void operator()(UCaseMap* m) const { ucasemap_close(m); }
    };
    thread_local std::unique_ptr<UCaseMap, CaseMapClose> map = [] {
        UErrorCode err = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, CaseMapClose>(ucasemap_open("", 0, &err));
    }();
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x80; });
    // The case map counts in 32 bits (a lower case can be longer than the name): a name past any
    // packet's size is only folded as ASCII.
    constexpr size_t kLongestMapped = size_t(1) << 24;
    if (ascii || !map || name.size() > kLongestMapped) return cvars::ascii_lower(name);
    std::string out(name.size() + 8, '\0');
    for (int pass = 0; pass < 2; ++pass) {
        UErrorCode err = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), int32_t(out.size()), name.data(),
                                               int32_t(name.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR && pass == 0) {
            out.assign(size_t(n), '\0');
            continue;
        }
        if (U_FAILURE(err)) return cvars::ascii_lower(name);
        out.resize(size_t(n));
        return out;
    }
    return cvars::ascii_lower(name);
}

}  // namespace quarnel_app::names

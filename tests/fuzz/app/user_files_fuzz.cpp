// The files of the per-user folder as a damaged disk or a hand edit leaves them: config.toml, a
// key-binding diff and a realm's creature name cache. The first byte chooses the file, the rest is
// its text. Whatever a reader accepts, the program writes back in a form that reads back the same,
// so one odd entry never costs the user the whole file at the next start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/utf8.hpp"
#include "quarnel_app/session/bindings/store.hpp"
#include "quarnel_app/session/cvars/file.hpp"
#include "quarnel_app/session/name_persist/name_persist.hpp"

namespace {

using namespace quarnel_app;

void read_config(std::string_view text) {
    auto parsed = cvars::parse(text, "config.toml");
    if (!parsed) return;
    auto again = cvars::parse(cvars::serialize(*parsed), "config.toml");
    if (!again) __builtin_trap();
    bool all_utf8 = true;
    for (const auto& [k, v] : parsed->cvars) all_utf8 = all_utf8 && engine::utf8::valid(k) && engine::utf8::valid(v);
    if (all_utf8 && again->cvars != parsed->cvars) __builtin_trap();
}

void read_bindings(std::string_view text) {
    const auto rows = bindings::store::from_diff(text);
    // A diff against no defaults keeps every row that binds a key.
    std::vector<BindingRow> bound;
    for (const auto& r : rows)
        if (!r.keys.empty()) bound.push_back(r);
    if (bindings::store::from_diff(bindings::store::to_diff(rows, {})) != bound) __builtin_trap();
    const std::vector<BindingPair> defaults = {{"W", "MOVEFORWARD"}, {"UP", "MOVEFORWARD"}, {"1", "ACTIONBUTTON1"}};
    (void)bindings::store::resolve(rows, defaults);
    (void)bindings::store::to_diff(rows, defaults);
}

void read_name_cache(std::string_view text) {
    constexpr std::string_view kRealm = "Realm\tOne";
    auto parsed = name_persist::parse_file(text, kRealm);
    if (!parsed) return;
    auto again = name_persist::parse_file(name_persist::format_file(kRealm, *parsed), kRealm);
    if (!again || again->answers() != parsed->answers()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: read_config(text); break;
        case 1: read_bindings(text); break;
        default: read_name_cache(text); break;
    }
    return 0;
}

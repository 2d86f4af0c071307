/*
 * Keeps one account name on disk between runs. Saving writes the bytes untouched, while loading
 * checks and trims them, so a name typed with blanks around it comes back without them. Neither
 * direction reports an error to the caller.
 */
#include "quarnel_app/screens/login/account.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/session/bindings/chord.hpp"
#include "quarnel_app/session/local_state.hpp"

namespace quarnel_app::login {
namespace {

// The text between its first and last scalar value that is not Unicode white space.
std::string_view trim_account_white_space(std::string_view text) {
    // These start values mean "nothing found": with only white space begin stays past end and the
    // result is empty. For "  ab " they become 2 and 4, which yields "ab".
    size_t begin = text.size(), end = 0;
    for (size_t at = 0; at < text.size();) {
        const engine::utf8::Next next = engine::utf8::next(text, at);
        if (!quarnel_app::bindings::chord::is_white_space(next.value)) {
            begin = std::min(begin, at);
            end = at + next.length;
        }
        at += next.length;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace

void save_account(std::string_view name) {
    const std::optional<local_state::Path> path = local_state::saved_account_path();
    if (!path) return;
    if (name.empty()) {
        // Nothing to remember: a file left behind only pre-fills a name the player took back.
        (void)local_state::remove_file(*path);
        return;
    }
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    // A failed write is only logged, so the login that asked for it goes on.
    if (auto written = local_state::write_atomic_bytes(*path, bytes); !written)
        engine::log::warn("login: saving account name failed: {}", written.error().message());
}

std::string load_saved_account() {
    const std::optional<local_state::Path> path = local_state::saved_account_path();
    if (!path) return {};
    const auto bytes = local_state::read(*path);
    if (!bytes) return {};
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Checked before trimming, because the trim loop does not look at whether a sequence decoded
    // properly.
    if (!engine::utf8::valid(text)) return {};
    return std::string(trim_account_white_space(text));
}

}  // namespace quarnel_app::login

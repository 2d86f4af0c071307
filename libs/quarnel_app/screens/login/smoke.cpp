/*
 * Cuts the login driver's value into account, password and optional character; a missing piece is
 * no error and leaves its field empty or unset.
 */
#include "quarnel_app/screens/login/smoke.hpp"

#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::login::smoke {

SmokeSpec smoke_spec(std::string_view value) {
    SmokeSpec spec;
    const size_t first = value.find(':');
    spec.account = std::string(value.substr(0, first));
    if (first == std::string_view::npos) return spec;
    const std::string_view rest = value.substr(first + 1);
    const size_t second = rest.find(':');
    spec.password = std::string(rest.substr(0, second));
    if (second == std::string_view::npos) return spec;
    // Only this piece is trimmed; spaces around the account or password stay.
    const std::string_view character = cvars::trim(rest.substr(second + 1));
    if (!character.empty()) spec.character = std::string(character);
    return spec;
}

}  // namespace quarnel_app::login::smoke

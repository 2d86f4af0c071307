// One interface line to post: the key of its message in the catalogue and the arguments that fill
// it. The states of the session keep these as they announce what a server message changed; the
// interface turns them into shown text (ui_action/errors.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quarnel_app::ui_action {

// One value for a template's conversions: a text (%s) or a signed number (%d).
using FillArg = std::variant<std::string, int64_t>;

// A global string key (a static text such as "ERR_DECLINE_GROUP_S") with its fill values in order.
struct UiError {
    std::vector<FillArg> args;
    std::string_view key;

    static UiError s(std::string_view key, std::string text) { return {{FillArg{std::move(text)}}, key}; }
    static UiError strings(std::string_view key, std::vector<std::string> texts) {
        UiError e{{}, key};
        for (std::string& t : texts) e.args.emplace_back(std::move(t));
        return e;
    }
    bool operator==(const UiError&) const = default;
};

}  // namespace quarnel_app::ui_action

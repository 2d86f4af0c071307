// What the bridge's record tests read records with: a map's value by key (a test failure and a
// "<missing>" text when absent), a map's keys in order, a list, a number, and a bare entity body.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tools/webbridge/bridge.hpp"

namespace quarnel_app::webbridge::test_values {

inline const PlainValue& at(const PlainValue& v, std::string_view key) {
    if (const auto* m = std::get_if<PlainValue::Map>(&v.value)) {
        for (const auto& [k, value] : *m)
            if (k == key) return value;
    }
    static const PlainValue missing("<missing>");
    ADD_FAILURE() << "no key " << key;
    return missing;
}
inline const PlainValue::List& list(const PlainValue& v) { return std::get<PlainValue::List>(v.value); }
inline std::vector<std::string> keys_of(const PlainValue& v) {
    std::vector<std::string> keys;
    for (const auto& [k, _] : std::get<PlainValue::Map>(v.value)) keys.push_back(k);
    return keys;
}
inline PlainValue num(double n) { return PlainValue(n); }
inline net::NetEntity body(net::EntityKind kind, std::optional<uint32_t> display = std::nullopt) {
    net::NetEntity e;
    e.kind = kind;
    e.display = display;
    return e;
}

}  // namespace quarnel_app::webbridge::test_values

// Where the bridge's events and frames go. No transport is part of this program: events are written
// to the trace log on the tag "bridge" while it is enabled, and frames are dropped.
#pragma once

#include <string>
#include <string_view>

#include "quarnel_app/tools/webbridge/bridge.hpp"

namespace quarnel_app::webbridge::sink {

// The value's debug form: Null, Bool(true), Num(2.0), Num(1e16), Str("a\"b"), List([..]),
// Map([("k", ..), ..]).
std::string debug_form(const PlainValue& value);

namespace imp {
// One event: a "bridge" trace line "<name> <debug form>" when that channel is on, else nothing.
void emit_event(std::string_view name, const PlainValue& value);
// One finished frame snapshot; dropped here.
void emit_frame(const PlainValue& frame);
}  // namespace imp

}  // namespace quarnel_app::webbridge::sink

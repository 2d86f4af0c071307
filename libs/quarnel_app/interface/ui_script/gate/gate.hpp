// A feed's per-frame decision whether anything it depends on changed. A closed gate skips the feed's
// work; with QUARNEL_FEED_GATE_CHECK on, a closed gate becomes an audit gate instead: the feed runs
// anyway, and a push that only a changed input can justify stops the program, naming the feed and the
// push, because an input is missing from that feed's change test.
//
// The feed pattern, once per frame:
//   auto [memo, reset] = memos.get_reset_for(slot);       // "vm_reset"
//   bool names = ...;                                       // one changed-flag per input
//   gate::trace("feed_units", {{"vm_reset", reset}, {"names", names}});
//   const gate::Gate g(reset || names);
//   if (g.closed()) return;                                 // nothing is pushed this frame
//   ...                                                     // compare, push what differs
//   gate::audit(g, "feed_units", "the combat-flag edge");   // before an edge push
#pragma once

#include <string_view>

#include "engine/core/trace.hpp"

namespace quarnel_app::ui_script::gate {

// A switch of the gate: on when its variable is set (present and valid text; an empty value counts)
// and not exactly "0". Read once; while the variable is absent a test costs one cached load.
class GateSwitch {
public:
    constexpr explicit GateSwitch(const engine::env::Switch& variable) noexcept
        : set_(variable, engine::TraceChannel::Test::Set), not_zero_(variable, engine::TraceChannel::Test::NotZero) {}
    [[nodiscard]] bool on() const noexcept { return set_.on() && not_zero_.on(); }

private:
    engine::TraceChannel set_;
    engine::TraceChannel not_zero_;
};

// Whether QUARNEL_FEED_GATE_CHECK turns closed gates into audit gates (read once).
[[nodiscard]] bool check_on() noexcept;

struct Gate {
    bool open = false;   // an input changed: the feed does its work
    bool audit = false;  // closed, but the audit switch is on: the work runs and its edge pushes are faults

    // Open when any input changed; a closed gate audits while the check switch is on.
    explicit Gate(bool any_changed) noexcept : open(any_changed), audit(!any_changed && check_on()) {}
    Gate(bool open_, bool audit_) noexcept : open(open_), audit(audit_) {}

    // Neither open nor auditing: the feed returns without touching the interpreter.
    [[nodiscard]] bool closed() const noexcept { return !open && !audit; }
};

// Before a push that only a changed input can justify: on an audit gate the program stops with
// "feed gate audit: {feed} pushed {what} on a CLOSED gate — an input is missing from its gate";
// otherwise nothing.
void audit(const Gate& gate, std::string_view feed, std::string_view what);

}  // namespace quarnel_app::ui_script::gate

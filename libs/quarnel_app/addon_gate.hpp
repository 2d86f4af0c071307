// The addon load gate: whether an addon may load, given every installed addon's dependencies,
// interface version and enable flags, and when not, the reason in the token form the interface
// shows ("DISABLED", "DEP_MISSING", ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarnel_app::addon_gate {

// The interface version this client loads without the out-of-date override.
inline constexpr uint32_t kInterfaceVersion = 11200;

struct GateRow {
    std::vector<std::string> dependencies;
    std::string name;
    uint32_t interface_version = 0;
    bool enabled = false;
    bool load_on_demand = false;
    bool loaded = false;
};

struct Verdict {
    // Empty when loadable; otherwise the reason ("DISABLED", "INTERFACE_VERSION", "MISSING", ...).
    std::string reason;
    // The reason was met by a dependency rather than by the addon itself.
    bool inherited = false;

    [[nodiscard]] bool loadable() const { return reason.empty(); }
    // An own reason as it stands, an inherited one behind "DEP_"; none when loadable.
    [[nodiscard]] std::optional<std::string> token() const;
};

// The verdict of row `index` (an index beyond the rows reads as a missing addon). An addon met again
// on the current dependency path counts as loadable, so a cycle never loops.
Verdict can_load(std::span<const GateRow> rows, size_t index, bool demand, bool check_version);

}  // namespace quarnel_app::addon_gate

// The addon load gate: whether an addon may load, given every addon's dependencies, interface
// version and enable flag, and when not, the reason in the token form the interface shows
// ("DISABLED", "DEP_MISSING", ...). The script host's addon list and the character screen's addon
// panel both ask it, each over rows of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarnel_ui::script::addon_gate {

// The interface version this client loads while the version check is on.
inline constexpr uint32_t kInterfaceVersion = 11200;

// The gate's view of one addon.
struct GateRow {
    std::vector<std::string> dependencies;  // required names, in the order listed
    std::string name;
    uint32_t interface_version = 0;
    bool enabled = false;
    bool load_on_demand = false;
    bool loaded = false;
};

// The gate's answer: loadable, refused for the addon's own reason, or refused because a dependency
// (or one further down its chain) was, carrying the innermost reason.
struct Verdict {
    enum class Kind : uint8_t { Loadable, Own, Dependency };

    Kind kind = Kind::Loadable;
    // Empty when loadable; otherwise the bare reason ("DISABLED", "INTERFACE_VERSION",
    // "NOT_DEMAND_LOADED", "MISSING"), without any "DEP_" prefix.
    std::string reason;

    [[nodiscard]] static Verdict own(std::string reason) { return {Kind::Own, std::move(reason)}; }
    [[nodiscard]] static Verdict dependency(std::string reason) { return {Kind::Dependency, std::move(reason)}; }

    [[nodiscard]] bool loadable() const { return kind == Kind::Loadable; }
    // Nothing when loadable; an own reason as it stands; a dependency's behind one "DEP_".
    [[nodiscard]] std::optional<std::string> token() const;

    bool operator==(const Verdict&) const = default;
};

// The verdict of row `index`. `demand` refuses rows that are neither load-on-demand nor loaded
// (also down the dependency chain); `check_version` refuses every interface version but 11200. An
// addon met again on the current dependency path counts as loadable, so a cycle passes. An index
// beyond the rows is refused as "MISSING" (callers pass rows they found).
[[nodiscard]] Verdict can_load(std::span<const GateRow> rows, size_t index, bool demand, bool check_version);

// One step of the walk: `visiting` holds one flag per row, set for the rows on the current path.
[[nodiscard]] Verdict walk(std::span<const GateRow> rows, size_t index, bool demand, bool check_version,
                           std::vector<bool>& visiting);

}  // namespace quarnel_ui::script::addon_gate

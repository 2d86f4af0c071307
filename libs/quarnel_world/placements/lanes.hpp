// The drawing lane of one model part: the retained static-geometry pass, the static merge, or an
// entity of its own with the label that says why it is not in the static-geometry pass. Pure: the
// part's predicates and its site in, the label out.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/ecs/entity.hpp"

namespace quarnel_world::placements {

// Where a part may go in the static-geometry pass (its store is an input of model assembly).
// Kinds: 0 doodad, 1 WMO, 2..65534 prop, 65535 none.
struct GxSite {
    static constexpr uint16_t kDoodad = 0, kWmo = 1, kProp = 2, kNone = 65535;
    uint16_t kind = kNone;
    std::pair<int32_t, int32_t> tile{0, 0};                 // doodad
    std::optional<engine::Entity> instance;                 // WMO, prop
    std::vector<uint16_t> part_groups;                      // WMO: one per part
    bool probe = false;                                     // prop
    uint16_t slot = 0;                                      // prop
    std::shared_ptr<const std::vector<uint16_t>> groups;    // prop: its referrer set
};

struct PartFacts {
    size_t index = 0;
    bool wmo_model = false;
    bool animated = false;
    bool opaque = true;
    bool big = false;
    bool pinned = false;
    bool shared = false;
    bool probe_slot = false;  // the placement carries a probe slot
};

// The label of a part that does not go to the static-geometry pass, or none when it is offered.
// `prop_fader` is set when the decision counts as a prop-fader decline.
std::optional<const char*> lane_label(const PartFacts& part, const GxSite& site, bool gx_on, bool fade_lane_on,
                                      bool* prop_fader = nullptr);

// Element i is true when ids[i] is present and another element holds the same id.
std::vector<bool> shared_geometry(std::span<const std::optional<uint16_t>> ids);

}  // namespace quarnel_world::placements

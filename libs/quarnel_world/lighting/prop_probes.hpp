// The interior light-probe table: 8192 slots of seven rows in the prop_probes region of the shared
// light buffer. Identical probes (bit for bit) share one ref-counted slot; owned slots are private
// and may be rewritten. The rows are one shared copy-on-write table so the render world can keep
// uploading the version it extracted while the main world writes the next one; uploads cover only
// the slots changed since the last upload when the render side is exactly one generation behind.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "quarnel_world/lighting/sh.hpp"

namespace engine {
class World;
}

namespace quarnel_world::lighting::prop_probes {

using sh::Probe;

inline constexpr uint32_t MAX_PROP_PROBES = 8192;  // slot indices fit 13 bits
inline constexpr uint64_t kProbeBytes = 112;
inline constexpr uint64_t kProbeRegionOffset = 8528;  // byte offset in the shared light buffer

// The 28 raw bit patterns: 0.0 and -0.0 are different probes.
using ProbeKey = std::array<uint32_t, 28>;
ProbeKey probe_key(const Probe& p);

struct SlotRange {
    uint32_t low = 0, high = 0;  // half-open
    bool operator==(const SlotRange&) const = default;
};

using ProbeRows = std::vector<Probe>;

struct PropProbes {
    enum class State : uint8_t { Free, Owned, Shared };
    struct Slot {
        uint32_t refs = 0;
        State state = State::Free;
        ProbeKey key{};
    };
    struct KeyHash {
        size_t operator()(const ProbeKey& k) const;
    };

    std::optional<SlotRange> dirty;
    std::vector<uint16_t> free_list;  // the last freed slot is reused first
    std::vector<Slot> slots = std::vector<Slot>(MAX_PROP_PROBES);
    std::shared_ptr<ProbeRows> rows = std::make_shared<ProbeRows>(MAX_PROP_PROBES, Probe{});
    std::unordered_map<ProbeKey, uint16_t, KeyHash> keys;
    uint32_t next = 0;
    uint64_t generation = 0;
    uint32_t peak = 0;

    // Shares an identical probe's slot or takes a new one; none when the table is full.
    std::optional<uint16_t> alloc(const Probe& probe);
    // Always a new slot, never shared, rewritable through update_owned.
    std::optional<uint16_t> alloc_owned(const Probe& probe);
    void update_owned(uint16_t slot, const Probe& probe);
    // Drops one reference; the last one frees and zeroes the slot. Unknown or free slots are ignored.
    void release(uint16_t slot);

    uint32_t live() const { return next - uint32_t(free_list.size()); }
    const Probe& row(uint16_t slot) const { return (*rows)[slot]; }

private:
    std::optional<uint16_t> take_slot();
    void write_rows(uint16_t slot, const Probe& probe);
    void touched(uint16_t slot);
};

// An entity's hold on one slot; replacing or removing it (despawn included) releases the slot.
struct PropProbeSlot {
    uint16_t slot = 0;
};
// The replace hook of PropProbeSlot.
void free_prop_probe_slot(engine::World& world, engine::Entity entity);
void install_slot_hooks(engine::World& world);

// What the render world uploads from: generation UINT64_MAX means never published.
struct PropProbeExtract {
    std::optional<SlotRange> dirty;
    std::shared_ptr<const ProbeRows> rows;
    uint32_t count = 0;
    uint64_t generation = UINT64_MAX;
};

void publish_prop_probes(PropProbes& table, PropProbeExtract& extract);

// Byte writes into the shared light buffer at absolute offsets.
using BufferWrite = std::function<void(uint64_t offset, std::span<const uint8_t> bytes)>;

// Uploads what the extract asks for and remembers its generation; returns the slots written
// (none when nothing was due).
std::optional<SlotRange> upload_prop_probes(const PropProbeExtract& extract, std::optional<uint64_t>& last_uploaded,
                                            const BufferWrite& write);

}  // namespace quarnel_world::lighting::prop_probes

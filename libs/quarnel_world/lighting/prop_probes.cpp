/*
 * Hands out probe slots, stores their rows and carries changes towards the light buffer. A content
 * change needs both write_rows for the data and touched for the dirty range and generation,
 * because publish_prop_probes compares generations and would pass over an unmarked write.
 * Publishing shares the row table with the extract, and upload_prop_probes turns that into byte
 * writes. Sharing an existing slot changes only its count, so it causes no upload.
 */
#include "quarnel_world/lighting/prop_probes.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_world::lighting::prop_probes {

ProbeKey probe_key(const Probe& p) {
    ProbeKey k{};
    for (size_t r = 0; r < 7; ++r)
        for (int c = 0; c < 4; ++c) k[r * 4 + size_t(c)] = std::bit_cast<uint32_t>(p[r][c]);
    return k;
}

size_t PropProbes::KeyHash::operator()(const ProbeKey& k) const {
    // Xor before multiply makes the hash depend on word order; when two keys still collide, the
    // map compares them in full.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t w : k) h = (h ^ w) * 0x100000001b3ull;
    return size_t(h);
}

std::optional<uint16_t> PropProbes::take_slot() {
    if (!free_list.empty()) {
        const uint16_t s = free_list.back();
        free_list.pop_back();
        return s;
    }
    if (next < MAX_PROP_PROBES) return uint16_t(next++);
    return std::nullopt;
}

void PropProbes::write_rows(uint16_t slot, const Probe& probe) {
    // The render world may still hold the version it extracted: copy it before writing.
    if (rows.use_count() > 1) rows = std::make_shared<ProbeRows>(*rows);
    (*rows)[slot] = probe;
}

void PropProbes::touched(uint16_t slot) {
    // The range is one span covering all changes, gaps included: slots 3 and 10 give {3, 11},
    // eight rows to upload.
    dirty = dirty ? SlotRange{std::min(dirty->low, uint32_t(slot)), std::max(dirty->high, uint32_t(slot) + 1)}
                  : SlotRange{slot, uint32_t(slot) + 1};
    ++generation;
    peak = std::max(peak, live());
}

std::optional<uint16_t> PropProbes::alloc(const Probe& probe) {
    const ProbeKey key = probe_key(probe);
    if (auto it = keys.find(key); it != keys.end() && it->second < slots.size() &&
                                   slots[it->second].state != State::Free) {
        ++slots[it->second].refs;
        return it->second;
    }
    auto slot = take_slot();
    if (!slot) return std::nullopt;
    write_rows(*slot, probe);
    keys[key] = *slot;
    slots[*slot] = Slot{1, State::Shared, key};
    touched(*slot);
    return slot;
}

std::optional<uint16_t> PropProbes::alloc_owned(const Probe& probe) {
    auto slot = take_slot();
    if (!slot) return std::nullopt;
    write_rows(*slot, probe);
    slots[*slot] = Slot{1, State::Owned, {}};
    touched(*slot);
    return slot;
}

void PropProbes::update_owned(uint16_t slot, const Probe& probe) {
    // A shared slot is refused too, since rewriting it would change the light of its other
    // holders.
    if (slot >= slots.size() || slots[slot].state != State::Owned) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            engine::log::warn(engine::log::Target{"quarnel_world::lighting::prop_probes"},
                              "update_owned({}) on a non-owned slot — the holder's slot is stale", slot);
        }
        return;
    }
    write_rows(slot, probe);
    touched(slot);
}

void PropProbes::release(uint16_t slot) {
    if (slot >= slots.size() || slots[slot].state == State::Free) return;
    Slot& s = slots[slot];
    if (s.refs > 1) {
        --s.refs;
        return;
    }
    // The key has to go before Slot{} wipes it; left in the map, it would point a later alloc at
    // whatever probe reuses the slot.
    if (s.state == State::Shared) keys.erase(s.key);
    s = Slot{};
    write_rows(slot, Probe{});
    free_list.push_back(slot);
    touched(slot);
}

void free_prop_probe_slot(engine::World& world, engine::Entity entity) {
    // Each component must stand for a reference of its own, as each release drops one. Without a
    // held slot or a table this does nothing.
    const auto* held = world.get<PropProbeSlot>(entity);
    auto* table = world.res_mut<PropProbes>();
    if (held && table) table->release(held->slot);
}

void install_slot_hooks(engine::World& world) {
    auto& hooks = world.hooks<PropProbeSlot>();
    hooks.on_replace = free_prop_probe_slot;
}

void publish_prop_probes(PropProbes& table, PropProbeExtract& extract) {
    if (extract.generation == table.generation) return;
    // UINT64_MAX + 1 wraps to 0, so without the first test a never-published extract would look
    // one step behind a fresh table.
    if (extract.generation != UINT64_MAX && extract.generation + 1 == table.generation) {
        extract.dirty = table.dirty;
    } else {
        // More than one change behind (or never published): the render side uploads everything.
        extract.dirty.reset();
    }
    table.dirty.reset();
    // The extra owner makes the next write_rows clone the table instead of changing rows the
    // extract still reads.
    extract.rows = table.rows;
    extract.count = table.next;
    extract.generation = table.generation;
}

std::optional<SlotRange> upload_prop_probes(const PropProbeExtract& extract, std::optional<uint64_t>& last_uploaded,
                                            const BufferWrite& write) {
    if (!extract.rows || last_uploaded == extract.generation) return std::nullopt;
    const uint32_t count = std::min(uint32_t(extract.rows->size()), extract.count);
    SlotRange range{0, count};
    if (last_uploaded && extract.dirty && extract.generation == *last_uploaded + 1)
        range = {std::min(extract.dirty->low, count), std::min(extract.dirty->high, count)};
    last_uploaded = extract.generation;
    if (range.low < range.high) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(extract.rows->data() + range.low);
        // Dirty slots {5, 8} become 336 bytes at 8528 + 112 × 5 = 9088.
        write(kProbeRegionOffset + kProbeBytes * range.low,
              std::span<const uint8_t>(bytes, size_t(kProbeBytes) * (range.high - range.low)));
    }
    return range;
}

}  // namespace quarnel_world::lighting::prop_probes

/*
 * Keeps the books of the render side without touching a device: it packs item records, merges
 * items into draw runs, and assigns textures to layers of array classes. In the ledger, resolve
 * decides between the white layer, a known layer, waiting and a new place. A result marked fresh
 * obliges the caller to fill the layer, or to report failure through unfilled or unfilled_white so
 * that the same layer is offered again.
 */
#include "quarnel_world/static_gx/pool.hpp"

#include <algorithm>
#include <utility>

namespace quarnel_world::static_gx {

// Item 70 is bit 6 of word 1. Items past the end of the mask count as not masked, so an empty mask
// draws everything.
bool mask_bit(std::span<const uint64_t> mask, size_t i) {
    return i / 64 < mask.size() && (mask[i / 64] >> (i % 64)) & 1u;
}

std::vector<glm::uvec4> item_records(std::span<const GxItemDraw> items, std::span<const uint16_t> layers,
                                     std::span<const uint64_t> mask) {
    std::vector<glm::uvec4> out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        const uint32_t layer = i < layers.size() ? layers[i] : 0;
        // One byte per component, the first lowest: (1, 2, 3) becomes 0x030201.
        const uint32_t sidn = uint32_t(it.sidn[0]) | uint32_t(it.sidn[1]) << 8 | uint32_t(it.sidn[2]) << 16;
        // Probe slots are below 8,192, so they fit bits 1-13 and never reach the fog bit.
        const uint32_t w = (uint32_t(it.probe_slot & 0x1FFFu) << 1) | (mask_bit(mask, i) ? kRecMasked : 0u);
        out.push_back({layer, it.batch_order, sidn, w});
    }
    return out;
}

bool apply_mask(std::vector<glm::uvec4>& records, std::span<const uint64_t> mask) {
    bool changed = false;
    for (size_t i = 0; i < records.size(); ++i) {
        // Only the mask bit is replaced; the probe slot and the fog bit in the same word are kept.
        const uint32_t w = (records[i].w & ~kRecMasked) | (mask_bit(mask, i) ? kRecMasked : 0u);
        changed |= w != records[i].w;
        records[i].w = w;
    }
    return changed;
}

void apply_fog(std::vector<glm::uvec4>& records, std::span<const GxItemDraw> items, std::span<const uint8_t> fog) {
    const size_t n = std::min(records.size(), items.size());
    for (size_t i = 0; i < n; ++i) {
        const auto& g = items[i].group;
        // An item with no group, or with a group beyond the fog bytes, has its fog bit cleared.
        const bool on = g && *g < fog.size() && fog[*g] != 0;
        records[i].w = (records[i].w & ~kRecInteriorFog) | (on ? kRecInteriorFog : 0u);
    }
}

std::vector<GxRun> build_runs(std::span<const GxItemDraw> items, std::span<const uint16_t> item_slots,
                              std::span<const uint64_t> mask) {
    std::vector<GxRun> runs;
    for (size_t i = 0; i < items.size(); ++i) {
        // A masked item also splits a run: with 0-6 and 12-18 drawn and 6-12 masked, the index
        // ranges no longer meet and two runs result.
        if (mask_bit(mask, i)) continue;
        const auto& it = items[i];
        const uint16_t slot = i < item_slots.size() ? item_slots[i] : 0;
        if (!runs.empty()) {
            auto& r = runs.back();
            // Items merge only if they share all draw state and their indices touch, so 0-6 and
            // 6-12 become one run 0-12. Item order is never changed to gain a merge.
            if (r.slot == slot && r.cutout == it.cutout && r.two_sided == it.two_sided && r.group == it.group &&
                r.index_end == it.index_start) {
                r.index_end = it.index_end;
                continue;
            }
        }
        runs.push_back({slot, it.index_start, it.index_end, it.group, it.cutout, it.two_sided});
    }
    return runs;
}

glm::uvec2 mip_copy_extent(uint32_t width, uint32_t height, uint32_t level) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the cap. An 8x2 texture at level 2
    // gives 2x1, as no side drops below one texel.
    const uint32_t s = std::min(level, 31u);
    return {std::max(width >> s, 1u), std::max(height >> s, 1u)};
}

std::pair<uint16_t, bool> GxPoolLedger::class_with_room(const GxPoolKey& key) {
    uint32_t largest = 0;
    for (size_t i = 0; i < classes_.size(); ++i) {
        const auto& c = classes_[i];
        if (c.key != key) continue;
        if (c.used < c.capacity) return {uint16_t(i), false};
        largest = std::max(largest, c.capacity);
    }
    // The first class of a key holds 8 layers and each further one four times the largest so far,
    // up to max_layers_: with a limit of 256 that is 8, 32, 128, 256, 256. The product is formed
    // in 64 bits so it cannot wrap.
    const uint64_t want = largest == 0 ? 8 : std::min<uint64_t>(uint64_t(largest) * 4, 4294967295ull);
    GxPoolClassLedger c;
    c.key = key;
    c.capacity = uint32_t(std::min<uint64_t>(want, std::max(max_layers_, 1u)));
    classes_.push_back(std::move(c));
    return {uint16_t(classes_.size() - 1), true};
}

GxPoolLedger::Placed GxPoolLedger::take_layer(const GxPoolKey& key) {
    auto [cls, fresh_class] = class_with_room(key);
    // The old count is the new layer's index. Single layers are never given back to the class; the
    // count only starts over with clear.
    const auto layer = uint16_t(classes_[cls].used++);
    return {GxLayer{cls, layer}, true, fresh_class};
}

GxPoolLedger::Placed GxPoolLedger::place(TextureId texture, const GxPoolKey& key) {
    if (auto it = layers_.find(texture); it != layers_.end()) return {it->second, false, false};
    // The layer reserved by a failed fill is reused and marked fresh again, so repeated failures
    // do not use up the class.
    if (auto it = unfilled_.find(texture); it != unfilled_.end()) {
        const GxLayer at = it->second;
        unfilled_.erase(it);
        layers_[texture] = at;
        return {at, true, false};
    }
    const Placed p = take_layer(key);
    layers_[texture] = p.at;
    return p;
}

GxPoolLedger::Placed GxPoolLedger::white(uint32_t white_format) {
    // The exchange reports the white layer as fresh just once after a failed fill, then clears the
    // flag.
    if (white_) return {*white_, std::exchange(white_unfilled_, false), false};
    // A layer of its own: a one-texel texture of the same key may already hold layer 0, and the
    // white texel written into its layer would blank it.
    const Placed p = take_layer(GxPoolKey{white_format, 1, 1, 1, 1});
    white_ = p.at;
    return p;
}

std::optional<GxPoolLedger::Placed> GxPoolLedger::resolve(std::optional<TextureId> texture, Source source,
                                                         const GxPoolKey& key, uint32_t white_format) {
    // The order matters: a failed texture gets white even if it holds a layer, while one that is
    // loading again keeps the layer it already has.
    if (!texture || source == Source::Failed) return white(white_format);
    if (auto it = layers_.find(*texture); it != layers_.end()) return Placed{it->second, false, false};
    if (source == Source::Loading) return std::nullopt;
    return place(*texture, key);
}

void GxPoolLedger::unfilled_white() { white_unfilled_ = white_.has_value(); }

// Moving the entry out of layers_ hides it from find and resolve until place hands the layer out
// again.
void GxPoolLedger::unfilled(TextureId texture) {
    auto it = layers_.find(texture);
    if (it == layers_.end()) return;
    unfilled_[texture] = it->second;
    layers_.erase(it);
}

void GxPoolLedger::clear() {
    classes_.clear();
    layers_.clear();
    unfilled_.clear();
    white_.reset();
    white_unfilled_ = false;
}

std::optional<GxLayer> GxPoolLedger::find(TextureId texture) const {
    auto it = layers_.find(texture);
    if (it == layers_.end()) return std::nullopt;
    return it->second;
}

uint64_t pool_class_bytes(const GxPoolKey& key, uint32_t capacity, uint32_t bytes_per_texel_x2) {
    // A 256x256 BC1 class of 8 layers takes 65,536 * 1 * 8 / 2 = 262,144 bytes. With mips the 4/3
    // factor, the limit of 1 + 1/4 + 1/16 and so on, makes it 349,525, an estimate rather than an
    // exact size.
    uint64_t b = uint64_t(key.width) * key.height * bytes_per_texel_x2 * capacity / 2;
    if (key.mip_count >= 2) b = b * 4 / 3;
    return b;
}

}  // namespace quarnel_world::static_gx

// The widget arena: creating and destroying frames and regions, the name index and the draw
// sequence. What a change means for the rest of a subtree is in widget/propagation.cpp.
#include "quarnel_ui/widget.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <unordered_set>

namespace quarnel_ui::widget {

namespace arena_detail {

// Each step can be undone, so different inputs always give different outputs; next_arena_seed
// relies on that. Zero maps to zero.
uint64_t mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Random keys drawn once per process; every arena derives its own seed from them.
uint64_t process_hash_key() {
    // A function-local static is initialised once even if several threads arrive together. The
    // device yields 32 bits a draw, so two draws fill the key.
    static const uint64_t key = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device());
    }();
    return key;
}

uint64_t next_arena_seed() {
    static std::atomic<uint64_t> arenas{0};
    // The multiplier is odd, so different counter values stay different modulo 2^64 and no two
    // arenas share a seed until the counter wraps. Relaxed order is enough, because only the
    // uniqueness of the count matters.
    return mix64(process_hash_key() + 0x9e3779b97f4a7c15ULL * (arenas.fetch_add(1, std::memory_order_relaxed) + 1));
}

bool mouse_enabled_by_default(FrameKind kind) {
    switch (kind) {
        case FrameKind::WorldFrame:
        case FrameKind::Button:
        case FrameKind::LootButton:
        case FrameKind::CheckButton:
        case FrameKind::EditBox:
        case FrameKind::Slider:
        case FrameKind::ColorSelect:
        case FrameKind::Minimap: return true;
        default: return false;
    }
}

// Kinds without extra state get std::monostate. WidgetArena::create later calls std::get for the
// edit box and minimap states, which throws if their cases here give another type.
KindState initial_state(FrameKind kind) {
    switch (kind) {
        case FrameKind::Button:
        case FrameKind::LootButton:
        case FrameKind::CheckButton: return kinds::ButtonState{};
        case FrameKind::EditBox: return kinds::EditBoxState{};
        case FrameKind::StatusBar: return kinds::StatusBarState{};
        case FrameKind::Slider: return kinds::SliderState{};
        case FrameKind::ScrollFrame: return kinds::ScrollFrameState{};
        case FrameKind::Model:
        case FrameKind::PlayerModel:
        case FrameKind::DressUpModel:
        case FrameKind::TabardModel: return kinds::ModelState{};
        case FrameKind::MessageFrame: return kinds::MessageFrameState{};
        case FrameKind::ScrollingMessageFrame: return kinds::ScrollingMessageState{};
        case FrameKind::ColorSelect: return kinds::ColorSelectState{};
        case FrameKind::GameTooltip: return kinds::TooltipState{};
        case FrameKind::Minimap: return kinds::MinimapState{};
        default: return std::monostate{};
    }
}

bool ticks(FrameKind kind) {
    auto k = uint8_t(kind);
    // A range test on the enumerators' order: inserting or moving a kind between Model and
    // ScrollingMessageFrame changes which frames land in the ticking list.
    return k >= uint8_t(FrameKind::Model) && k <= uint8_t(FrameKind::ScrollingMessageFrame);
}

}  // namespace arena_detail

// Takes the name eight bytes at a time, then the rest. An 11-byte name gives one full word and a
// 3-byte tail padded with zeros; the length mixed in keeps that padding from being confused with
// real zero bytes. The memcpy calls allow reads at any alignment.
size_t SeededNameHash::operator()(std::string_view name) const noexcept {
    uint64_t h = seed ^ (uint64_t(name.size()) * 0x9e3779b97f4a7c15ULL);
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, name.data() + i, 8);
        h = arena_detail::mix64(h ^ word);
    }
    uint64_t tail = 0;
    if (i < name.size()) std::memcpy(&tail, name.data() + i, name.size() - i);
    return size_t(arena_detail::mix64(h ^ tail ^ (uint64_t(name.size() - i) << 56)));
}

WidgetArena::WidgetArena() : names(0, SeededNameHash{arena_detail::next_arena_seed()}) {}

// Fills in a record, inserts it, then enters the handle in the lists its kind belongs to. Edit
// boxes and minimaps also get their fixed parts here, so they are complete when the handle is
// returned. A parent handle that no longer resolves is not an error: the frame is made without a
// parent.
FrameHandle WidgetArena::create(FrameKind kind, std::optional<std::string_view> name,
                                std::optional<FrameHandle> parent) {
    Frame record;
    const Frame* parent_record = parent ? frames.get(*parent) : nullptr;
    // Taking a slot may move the records, so only whether the parent resolved is kept.
    const bool attach = parent_record != nullptr;
    if (attach) {
        record.visible = parent_record->visible;
        record.effective_scale = parent_record->effective_scale;
        record.parent = *parent;
    }
    record.sequence = next_sequence++;
    if (name) record.name = std::string(*name);
    record.kind = kind;
    record.mouse_enabled = arena_detail::mouse_enabled_by_default(kind);
    record.mouse_wheel_enabled =
        kind == FrameKind::WorldFrame || kind == FrameKind::ScrollFrame || kind == FrameKind::ScrollingMessageFrame;
    record.clamped_to_screen = kind == FrameKind::GameTooltip;
    record.strata = kind == FrameKind::WorldFrame ? strata::world : strata::medium;
    record.state = arena_detail::initial_state(kind);

    // A running total: destroy takes the frame out of minimaps but does not lower this count.
    if (kind == FrameKind::Minimap) ++minimaps_created;
    FrameHandle handle = frames.insert(std::move(record));

    if (arena_detail::ticks(kind)) ticking.push_back(handle);
    if (kind == FrameKind::GameTooltip) tooltips.push_back(handle);
    // The parent is looked up afresh, since the insert above may have moved its record.
    if (attach) frames.get(*parent)->children.push_back(handle);
    // The first frame with a name keeps it: try_emplace leaves an existing entry alone, so a
    // second frame of that name carries it in its record but lookup still finds the first.
    if (name) names.try_emplace(std::string(*name), handle);

    if (kind == FrameKind::EditBox) {
        edit_boxes.push_back(handle);
        struct BoxRegion {
            uint8_t kind, layer;
            int8_t sublevel;
        };
        // The order is part of the layout: entry i becomes regions[i] of the edit box state, with
        // the font string at index 0.
        static constexpr BoxRegion parts[5] = {
            {region_kind::font_string, draw_layer::overlay, 0}, {region_kind::texture, draw_layer::artwork, 0},
            {region_kind::texture, draw_layer::artwork, 0},     {region_kind::texture, draw_layer::artwork, 0},
            {region_kind::texture, draw_layer::overlay, 1},
        };
        std::array<std::optional<RegionHandle>, 5> made;
        for (size_t i = 0; i < 5; ++i) made[i] = create_region(handle, parts[i].kind, parts[i].layer, parts[i].sublevel);
        std::get<kinds::EditBoxState>(frames.get(handle)->state).regions = made;
    }
    if (kind == FrameKind::Minimap) {
        minimaps.push_back(handle);
        FrameHandle child{};
        // Nine Model children are made, and only the handle of the last is kept as model_child.
        // The call recurses just one level, as a Model creates no parts. Each insert may move
        // records, so the minimap is fetched again by handle afterwards.
        for (int i = 0; i < 9; ++i) child = create(FrameKind::Model, std::nullopt, handle);
        std::get<kinds::MinimapState>(frames.get(handle)->state).model_child = child;
    }
    return handle;
}

// Works in three passes: collect the subtree, take its handles out of the per-kind lists, then
// free regions, name entries and slots frame by frame. For A with children B and C, where B holds
// D, the order is D, B, C, A. A handle that no longer resolves does nothing.
void WidgetArena::destroy(FrameHandle handle) {
    if (!frames.contains(handle)) return;
    // The subtree in post-order (children in list order before their parent), walked with a stack
    // of its own so that a deep tree cannot exhaust the call stack; slots are then freed in that
    // order, so the free list ends as a recursive destroy would leave it.
    struct Pending {
        FrameHandle frame;
        std::vector<FrameHandle> children;
        size_t next = 0;
    };
    std::vector<FrameHandle> doomed;
    // Doubles as the visited set, so a frame listed twice is entered once and freed once.
    std::unordered_set<FrameHandle> in_subtree{handle};
    std::vector<Pending> stack;
    stack.push_back({handle, frames.get(handle)->children});
    while (!stack.empty()) {
        Pending& top = stack.back();
        if (top.next < top.children.size()) {
            // The child is copied out and the index moved on before the push below, which may
            // reallocate the stack and leave `top` dangling.
            FrameHandle child = top.children[top.next++];
            if (frames.contains(child) && in_subtree.insert(child).second)
                stack.push_back({child, frames.get(child)->children});
            continue;
        }
        doomed.push_back(top.frame);
        stack.pop_back();
    }

    auto leaves = [&](FrameHandle h) { return in_subtree.contains(h); };
    // Purging once for the whole set costs one scan per list, however many frames go.
    std::erase_if(ticking, leaves);
    std::erase_if(tooltips, leaves);
    std::erase_if(minimaps, leaves);
    std::erase_if(edit_boxes, leaves);

    for (FrameHandle f : doomed) {
        Frame& record = *frames.get(f);
        for (RegionHandle region : record.regions) regions.remove(region);
        // A parent inside the subtree goes next anyway; only the top frame leaves a live list.
        if (record.parent && !in_subtree.contains(*record.parent)) {
            if (Frame* p = frames.get(*record.parent)) std::erase(p->children, f);
        }
        if (record.name) {
            auto it = names.find(*record.name);
            // With duplicate names the entry may belong to another frame, so it is erased only if
            // it points to this one. Destroying the frame that holds the name does not pass it on:
            // lookup finds nothing, even if a namesake is still alive.
            if (it != names.end() && it->second == f) names.erase(it);
        }
        frames.remove(f);
    }
}

std::optional<FrameHandle> WidgetArena::lookup(std::string_view name) const {
    auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

std::optional<RegionHandle> WidgetArena::create_region(FrameHandle owner, uint8_t kind, uint8_t layer,
                                                       int8_t sublevel) {
    Frame* record = frames.get(owner);
    if (!record) return std::nullopt;
    Region region;
    region.owner = owner;
    // The counter is not lowered when a region goes, so a later region still gets a higher order
    // than the earlier ones of its frame.
    region.order = record->region_counter++;
    region.sublevel = sublevel;
    region.layer = layer;
    region.kind = kind;
    RegionHandle handle = regions.insert(region);
    // The insert cannot move frame records, so the owner is still where it was. A frame that makes
    // regions mostly makes a few: room for four at the first spares the list's regrowth.
    if (record->regions.capacity() == 0) record->regions.reserve(4);
    record->regions.push_back(handle);
    return handle;
}

bool WidgetArena::destroy_region(RegionHandle handle) {
    const Region* region = regions.get(handle);
    if (!region) return false;
    if (Frame* owner = frames.get(region->owner)) {
        std::erase(owner->regions, handle);
        // The title region is held by a second reference, which would otherwise keep naming a
        // removed region.
        if (owner->title_region == handle) owner->title_region.reset();
    }
    regions.remove(handle);
    return true;
}

void WidgetArena::resequence_to_tail(FrameHandle handle) {
    // Past the limit the live frames are renumbered from 0 with their relative order kept:
    // sequences 3, 9 and 40 become 0, 1 and 2, and the next is 3. Only pointers are sorted; the
    // records stay in their slots.
    if (next_sequence > sequence_limit) {
        std::vector<Frame*> live;
        live.reserve(frames.live_count());
        for (auto [h, record] : frames.iter_mut()) live.push_back(&record);
        std::stable_sort(live.begin(), live.end(), [](const Frame* a, const Frame* b) { return a->sequence < b->sequence; });
        for (size_t i = 0; i < live.size(); ++i) live[i]->sequence = uint32_t(i);
        next_sequence = uint32_t(live.size());
    }
    // Taking the next number puts the frame after all others. If the handle no longer resolves, no
    // number is used up, though a renumbering above still stands.
    if (Frame* record = frames.get(handle)) record->sequence = next_sequence++;
}

}  // namespace quarnel_ui::widget

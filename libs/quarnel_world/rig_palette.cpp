/*
 * Hands out slots and bone ranges of one shared skinning palette, stores each bone as three matrix
 * rows, and carries the changes to the GPU buffers. Writers change the rows through copy-on-write
 * vectors and note the touched ranges in a dirty list. publish then shares those vectors with an
 * extract and moves the list out, and upload writes what the versions and the list show as new.
 * Removing a RigSkin returns its slot and bones through a hook. Rows are relative to a per-slot
 * origin, so the two belong together.
 */
#include "quarnel_world/rig_palette.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/rig_cost.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::rig_palette {

namespace {

// glm indexes columns first, so a translation of (5, 6, 7) ends up in the w of rows 0, 1 and 2.
std::array<Row, 3> rows_of(const glm::mat4& m) {
    // Row r of the matrix: (x axis[r], y axis[r], z axis[r], translation[r]).
    std::array<Row, 3> out;
    for (int r = 0; r < 3; ++r) out[size_t(r)] = Row(m[0][r], m[1][r], m[2][r], m[3][r]);
    return out;
}

// Copy-on-write: while a published extract still shares the vector, it is cloned first, so the
// reader keeps an unchanged snapshot. References taken before the call may point to the old copy.
template <class T>
std::vector<T>& make_mut(std::shared_ptr<std::vector<T>>& p) {
    if (p.use_count() > 1) p = std::make_shared<std::vector<T>>(*p);
    return *p;
}

}  // namespace

// One past the last bone that can be in use. This relies on free_ranges being sorted and merged:
// if the last free range starts at 40 and reaches kBones, the answer is 40; with no free tail it
// is kBones.
uint32_t RigPalettes::high_water() const {
    if (!free_ranges.empty() && free_ranges.back().first + free_ranges.back().second == kBones)
        return free_ranges.back().first;
    return kBones;
}

// Swaps between two buffers once rows have been published. A sole owner writes in place; otherwise
// the used rows are copied into the spare, if its last reader has let go, or into a new vector,
// and the shared one becomes the next spare.
std::vector<Row>& RigPalettes::rows_make_mut() {
    if (rows.use_count() == 1) return *rows;
    const auto t0 = std::chrono::steady_clock::now();
    const size_t used = 3 * size_t(high_water());
    std::shared_ptr<std::vector<Row>> fresh;
    if (spare_rows && spare_rows.use_count() == 1 && spare_rows->size() == rows->size())
        fresh = std::move(spare_rows);  // rows past the high-water bone belong to free bones
    else
        fresh = std::make_shared<std::vector<Row>>(rows->size(), Row(0.0f));
    spare_rows.reset();
    // A reused spare may hold old rows past this point. They stay unseen because allocate_inner
    // takes its range first, which raises the high-water mark, and then zeroes it.
    std::copy_n(rows->begin(), std::min(used, rows->size()), fresh->begin());
    spare_rows = std::move(rows);
    rows = std::move(fresh);
    ++copies;
    copy_micros += std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - t0).count();
    return *rows;
}

// First fit. Both a bone range and a slot are checked before either is taken, so a refusal leaves
// the free lists as they were.
std::expected<RigSkin, RigRefusal> RigSkin::allocate_inner(RigPalettes& pal, uint32_t n,
                                                           std::vector<engine::Entity> joints,
                                                           engine::Handle<engine::SkinnedMeshInverseBindposes> ibp) {
    if (n == 0) return std::unexpected(RigRefusal::NoBones);
    auto fit = std::find_if(pal.free_ranges.begin(), pal.free_ranges.end(), [&](const auto& r) { return r.second >= n; });
    uint16_t slot = 0;
    const bool have_slot = !pal.free_slots.empty() || pal.next_slot < kSlots;
    if (fit == pal.free_ranges.end() || !have_slot) {
        ++pal.denied;
        if (!pal.warned) {
            pal.warned = true;
            // Logged once: refusals could repeat every frame.
            engine::log::warn(engine::log::Target{"quarnel_world::rig_palette"},
                              "rig palette exhausted ({} bones wanted; live {} slots / {} bones, peak {}/{}) "
                              "— rig renders at bind pose. Further denials are counted in `denied`, not "
                              "logged; run with QUARNEL_RIG_CENSUS for the running tally.",
                              n, pal.live_slots(), pal.live_bones, pal.peak_slots, pal.peak_bones);
        }
        return std::unexpected(RigRefusal::Exhausted);
    }
    if (!pal.free_slots.empty()) {
        slot = pal.free_slots.back();
        pal.free_slots.pop_back();
    } else {
        slot = uint16_t(pal.next_slot++);
    }
    const uint32_t start = fit->first;
    // An exact fit removes the range, otherwise its front is cut off: taking 6 bones from (10, 20)
    // returns start 10 and leaves (16, 14).
    if (fit->second == n)
        pal.free_ranges.erase(fit);
    else
        fit->first += n, fit->second -= n;
    auto& rows = pal.rows_make_mut();
    std::fill(rows.begin() + 3 * size_t(start), rows.begin() + 3 * size_t(start + n), Row(0.0f));
    make_mut(pal.slot_base)[slot] = start;
    pal.bones[slot] = n;
    // A reused slot must not inherit the mirrored mark of its previous holder.
    pal.mirrored[slot] = 0;
    ++pal.slot_version;
    pal.live_bones += n;
    pal.peak_bones = std::max(pal.peak_bones, pal.live_bones);
    pal.peak_slots = std::max(pal.peak_slots, pal.live_slots());
    return RigSkin{std::move(joints), std::move(ibp), start, n, slot};
}

// A slot with no bones is already free, so freeing it twice does nothing; otherwise the same range
// would be listed as free twice.
void RigPalettes::free(uint16_t s) {
    if (s >= kSlots || bones[s] == 0) return;
    const uint32_t base = (*slot_base)[s], n = bones[s];
    bones[s] = 0;
    free_slots.push_back(s);
    live_bones -= n;
    ++slot_version;
    auto& r = rows_make_mut();
    std::fill(r.begin() + 3 * size_t(base), r.begin() + 3 * size_t(base + n), Row(0.0f));
    dirty.push_back({base, n, mirrored[s] != 0});
    set_origin(s, glm::vec3(0.0f));
    // Inserted in start order and joined with the neighbour after it, then the one before. Freeing
    // (4, 6) between (0, 4) and (10, 6) leaves the single range (0, 16). Without joining, first
    // fit would refuse large rigs despite enough free bones.
    auto at = std::find_if(free_ranges.begin(), free_ranges.end(), [&](const auto& f) { return f.first >= base; });
    at = free_ranges.insert(at, {base, n});
    if (auto next = std::next(at); next != free_ranges.end() && base + n == next->first) {
        at->second += next->second;
        at = std::prev(free_ranges.erase(next));
    }
    if (at != free_ranges.begin()) {
        auto prev = std::prev(at);
        if (prev->first + prev->second == base) {
            prev->second += at->second;
            free_ranges.erase(at);
        }
    }
}

// An unchanged origin returns early, which spares a vector copy and a version bump, and with it an
// upload for a rig that stands still. Mirrors have their own version, raised only for mirrored
// slots.
void RigPalettes::set_origin(uint16_t s, glm::vec3 v) {
    if (s >= origins->size()) return;
    const Row want(v, 0.0f);
    const Row& have = (*origins)[s];
    if (have.x == want.x && have.y == want.y && have.z == want.z && have.w == want.w) return;
    make_mut(origins)[s] = want;
    ++origin_version;
    if (mirrored[s] != 0) ++mirror_origin_version;
}

// Writes straight into the current vector, so the caller must have called rows_make_mut first;
// otherwise a published snapshot would change under its reader.
void RigPalettes::write_bone(uint32_t bone, const glm::mat4& m) {
    const auto r = rows_of(m);
    std::copy(r.begin(), r.end(), rows->begin() + 3 * size_t(bone));
}

// Each row set is joint world times inverse bind, which takes a bind-pose vertex to its place
// relative to origin. The shortest of the three counts wins, and bones past it keep their old
// rows. The base comes from the skin itself, so the skin must still hold its slot.
void RigPalettes::write_rig_worlds(const RigSkin& k, std::span<const glm::mat4> worlds,
                                   std::span<const glm::mat4> inverse_bind, glm::vec3 origin) {
    const size_t n = std::min({size_t(k.bones), worlds.size(), inverse_bind.size()});
    rows_written += uint32_t(n);
    set_origin(k.slot, origin);
    rows_make_mut();
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
        glm::mat4 b = inverse_bind[i];
        b[0][3] = b[1][3] = b[2][3] = 0, b[3][3] = 1;  // taken as affine
        write_bone(k.base + uint32_t(i), billboard::affine_mul(worlds[i], b));
    }
    dirty.push_back({k.base, uint32_t(n), k.slot < kSlots && mirrored[k.slot] != 0});
}

// Gives all bones of the slot the same matrix, so the mesh moves rigidly. The early return
// compares only the first bone, which stands for the rest as long as the slot is written through
// here.
void RigPalettes::write_rider(uint16_t s, const glm::mat4& m, glm::vec3 origin) {
    if (s >= kSlots || bones[s] == 0) return;
    const auto r = rows_of(m);
    const size_t first = 3 * size_t((*slot_base)[s]);
    const Row o(origin, 0.0f);
    auto same = [](const Row& a, const Row& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; };
    if (same((*rows)[first], r[0]) && same((*rows)[first + 1], r[1]) && same((*rows)[first + 2], r[2]) &&
        same((*origins)[s], o))
        return;
    rows_written += bones[s];
    set_origin(s, origin);
    rows_make_mut();
    for (uint32_t b = 0; b < bones[s]; ++b) write_bone((*slot_base)[s] + b, m);
    dirty.push_back({(*slot_base)[s], bones[s], mirrored[s] != 0});
}

// Turns the stored rows back into column matrices with a bottom row of 0, 0, 0, 1. With add_origin
// the result is in world space, without it relative to the slot's origin. A free slot or a zero
// limit gives none.
std::optional<std::vector<glm::mat4>> RigPalettes::rows_at(uint16_t s, size_t at_most, bool add_origin) const {
    if (s >= kSlots) return std::nullopt;
    const size_t n = std::min(at_most, size_t(bones[s]));
    if (n == 0) return std::nullopt;
    const glm::vec3 o = add_origin ? glm::vec3((*origins)[s]) : glm::vec3(0.0f);
    std::vector<glm::mat4> out(n);
    const size_t first = 3 * size_t((*slot_base)[s]);
    for (size_t b = 0; b < n; ++b) {
        const Row& r0 = (*rows)[first + 3 * b];
        const Row& r1 = (*rows)[first + 3 * b + 1];
        const Row& r2 = (*rows)[first + 3 * b + 2];
        out[b] = glm::mat4(glm::vec4(r0.x, r1.x, r2.x, 0), glm::vec4(r0.y, r1.y, r2.y, 0), glm::vec4(r0.z, r1.z, r2.z, 0),
                           glm::vec4(r0.w + o.x, r1.w + o.y, r2.w + o.z, 1));
    }
    return out;
}

std::optional<std::vector<glm::mat4>> RigPalettes::world_palette(uint16_t s, size_t at_most) const {
    return rows_at(s, at_most, true);
}
std::optional<std::vector<glm::mat4>> RigPalettes::rig_rows(uint16_t s, size_t at_most) const {
    return rows_at(s, at_most, false);
}

// Origin and relative translation are returned apart; their sum is the world translation.
std::optional<std::pair<glm::vec3, glm::vec3>> RigPalettes::row_placement(uint16_t s, uint32_t bone) const {
    if (s >= kSlots || bone >= bones[s]) return std::nullopt;
    const size_t first = 3 * (size_t((*slot_base)[s]) + bone);
    return std::pair{glm::vec3((*origins)[s]),
                     glm::vec3((*rows)[first].w, (*rows)[first + 1].w, (*rows)[first + 2].w)};
}

// Counts live slots whose first row is no longer the zero that allocation put there, which tells
// rigs with written rows from those still waiting.
size_t RigPalettes::computed_rigs() const {
    size_t n = 0;
    for (size_t s = 1; s < std::min<uint64_t>(next_slot, kSlots); ++s)
        if (bones[s] != 0 && (*rows)[3 * size_t((*slot_base)[s])] != Row(0.0f)) ++n;
    return n;
}

bool rebase_enabled() {
    // Read at the first call and then fixed, so all rows are built under the same rule.
    static const bool on = !quarnel_world::switches::no_rig_rebase.set();
    return on;
}
glm::vec3 rebase_origin(glm::vec3 v) { return rebase_enabled() ? v : glm::vec3(0.0f); }
// Only the translation changes. Small values keep float precision: near 5000 neighbouring floats
// lie about 0.0005 apart, near 1 about 0.0000001.
glm::mat4 rebase_global(const glm::mat4& g, glm::vec3 origin) {
    glm::mat4 m = g;
    m[3] = glm::vec4(glm::vec3(g[3]) - origin, g[3][3]);
    return m;
}
namespace {
bool read_rig_cost() { return quarnel_world::switches::rig_cost.present(); }
const engine::env::Once<bool> kRigCost(&read_rig_cost);
}  // namespace

bool rig_cost_enabled() { return kRigCost.get(); }

std::vector<engine::Entity> spawn_joints(engine::Commands& cmds, engine::Entity parent, engine::Entity owner,
                                         std::span<const quarnel_assets::model::ModelJoint> joints) {
    std::vector<engine::Entity> out;
    out.reserve(joints.size());
    for (const auto& j : joints) {
        auto ec = cmds.spawn(engine::Transform::from_translation(j.rest_translation), engine::Visibility::Inherited,
                             RigJoint{owner});
        ec.remove<engine::ViewVisibility>();
        out.push_back(ec.id());
    }
    // Parents are set in a second pass because a parent may come later in the list than its child.
    // A negative or out-of-range index attaches the joint to the given parent entity.
    for (size_t i = 0; i < joints.size(); ++i) {
        const int p = joints[i].parent;
        auto ec = cmds.entity(out[i]);
        engine::set_parent(ec, p >= 0 && size_t(p) < joints.size() ? out[size_t(p)] : parent);
    }
    return out;
}

void install_free_rig_skin(engine::World& w) {
    auto& hooks = w.hooks<RigSkin>();
    auto previous = hooks.on_remove;
    hooks.on_remove = [previous](engine::World& w, engine::Entity e) {
        // The hook installed earlier is kept and runs first. The slot number is then copied out,
        // since the listeners, called after the slot is freed, may change the world.
        if (previous) previous(w, e);
        const auto* skin = w.get<RigSkin>(e);
        if (!skin) return;
        const uint16_t slot = skin->slot;
        if (auto* pal = w.res_mut<RigPalettes>()) pal->free(slot);
        if (const auto* l = w.res<RigSlotListeners>()) {
            const auto fns = l->on_free;  // a listener may touch the world's resources
            for (const auto& f : fns) f(w, slot);
        }
    };
}

// Joins ranges that overlap or lie at most gap bones apart. With a gap of 4, (0, 10), (12, 3) and
// (30, 5) become (0, 15) and (30, 5). Bones 10 and 11 are then covered although nothing marked
// them, in exchange for fewer writes. The ends are 64-bit so the sums cannot wrap.
std::vector<std::pair<uint32_t, uint32_t>> coalesce_ranges_with_gap(std::vector<std::pair<uint32_t, uint32_t>> b,
                                                                     uint32_t gap) {
    std::sort(b.begin(), b.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [start, count] : b) {
        if (!out.empty()) {
            auto& last = out.back();
            const uint64_t end = uint64_t(last.first) + last.second;
            if (uint64_t(start) <= end + gap) {
                last.second = uint32_t(std::max<uint64_t>(end, uint64_t(start) + count) - last.first);
                continue;
            }
        }
        out.emplace_back(start, count);
    }
    return out;
}

// Shares the vectors instead of copying them, so the next write on the palette side makes its own
// copy. The dirty list is replaced, not extended, so each one has to be uploaded before the next
// publish.
bool publish(RigPalettes& pal, RigPaletteExtract& ex) {
    if (pal.dirty.empty() && ex.slot_version == pal.slot_version && ex.origin_version == pal.origin_version)
        return false;
    if (rig_cost_enabled()) {
        fmt::print(stderr, "{}", rig_cost::publish_line(pal.dirty.size(), pal.rows_written, pal.copies, pal.copy_micros / 1000.0f));
        pal.copies = 0;
        pal.copy_micros = 0;
        pal.rows_written = 0;
    }
    if (!ex.slot_words || ex.slot_version != pal.slot_version) {
        auto words = std::make_shared<std::vector<uint32_t>>(kSlots, 0u);
        for (size_t s = 1; s < kSlots; ++s)
            if (pal.bones[s] != 0) (*words)[s] = slot_word((*pal.slot_base)[s], pal.bones[s]);
        ex.slot_words = std::move(words);
    }
    ex.rows = pal.rows;
    ex.slot_base = pal.slot_base;
    ex.origins = pal.origins;
    // A new list object per publish lets upload tell by its address whether it has handled the
    // list. The moved-from vector has no guaranteed content, hence the clear.
    ex.dirty = std::make_shared<const std::vector<DirtyBlock>>(std::move(pal.dirty));
    pal.dirty.clear();
    ex.high_water = pal.high_water();
    ex.slot_version = pal.slot_version;
    ex.origin_version = pal.origin_version;
    ex.mirror_origin_version = pal.mirror_origin_version;
    return true;
}

namespace {

template <class T>
std::span<const std::byte> bytes_of(const T* p, size_t n) {
    return std::as_bytes(std::span<const T>(p, n));
}

}  // namespace

UploadStats upload(const RigPaletteExtract& ex, UploadedGenerations& up, PaletteBuffer* shared,
                   const RigPaletteMirrors* mirrors) {
    UploadStats st;
    if (!ex.rows || !ex.slot_words || !ex.origins) return st;
    // Mirrors added since the last upload need the whole state, whatever else changed.
    std::vector<std::pair<std::string, PaletteBuffer*>> fresh, known;
    if (mirrors)
        for (const auto& [name, buf] : mirrors->buffers) {
            if (!buf) continue;
            auto it = up.mirrors_seen.find(name);
            // A known name with a different buffer behind it counts as new, because that buffer
            // has none of the earlier writes.
            const bool seen = it != up.mirrors_seen.end() && it->second.lock() == buf;
            (seen ? known : fresh).emplace_back(name, buf.get());
        }
    const bool slots = !up.slot_version || *up.slot_version != ex.slot_version;
    const bool rows = ex.dirty && ex.dirty.get() != up.dirty_list && !ex.dirty->empty();
    const bool origins = (!up.origin_version || *up.origin_version != ex.origin_version) && !ex.origins->empty();
    const bool mirror_origins =
        (!up.mirror_origin_version || *up.mirror_origin_version != ex.mirror_origin_version) && !ex.origins->empty();
    if (!slots && !rows && !origins && !mirror_origins && fresh.empty()) return st;
    up.slot_version = ex.slot_version;
    up.origin_version = ex.origin_version;
    up.mirror_origin_version = ex.mirror_origin_version;
    up.dirty_list = ex.dirty.get();
    const auto t0 = std::chrono::steady_clock::now();

    std::vector<std::pair<uint32_t, uint32_t>> all, mirrored;
    if (rows)
        for (const auto& d : *ex.dirty) {
            all.emplace_back(d.base, d.count);
            if (d.mirrored) mirrored.emplace_back(d.base, d.count);
        }
    all = coalesce_ranges(std::move(all));
    mirrored = coalesce_ranges(std::move(mirrored));

    auto write_rows = [&](PaletteBuffer& b, const std::vector<std::pair<uint32_t, uint32_t>>& blocks) {
        for (const auto& [start, count] : blocks) {
            // Three rows of 16 bytes per bone, clamped to the end of the vector: start 10 and
            // count 2 give first 30 and n 6, so 96 bytes go 480 past kPaletteOffset.
            const size_t first = 3 * size_t(start), n = std::min(3 * size_t(count), ex.rows->size() - std::min(first, ex.rows->size()));
            if (n == 0) continue;
            b.write(kPaletteOffset + 16 * first, bytes_of(ex.rows->data() + first, n));
            ++st.calls;
            st.bytes += 16 * n;
        }
    };
    auto write_table = [&](PaletteBuffer& b) { b.write(kRigTableOffset, bytes_of(ex.slot_words->data(), ex.slot_words->size())); };
    auto write_origins = [&](PaletteBuffer& b) {
        b.write(kRigOriginOffset, bytes_of(ex.origins->data(), ex.origins->size()));
        ++st.calls;
        st.bytes += 16 * ex.origins->size();
    };

    if (shared) {
        if (slots) write_table(*shared);
        if (origins) write_origins(*shared);
        if (rows) write_rows(*shared, all);
    }
    for (auto& [name, b] : known) {
        if (slots) write_table(*b);
        if (mirror_origins) write_origins(*b);
        if (rows) write_rows(*b, mirrored);
    }
    // A new mirror gets the table, all origins and every row up to the high-water mark, since the
    // dirty list covers only recent changes. It is then remembered and receives just the mirrored
    // ranges.
    for (auto& [name, b] : fresh) {
        write_table(*b);
        write_origins(*b);
        if (ex.high_water > 0) write_rows(*b, {{0, ex.high_water}});
        up.mirrors_seen[name] = mirrors->buffers.at(name);
    }
    if (rig_cost_enabled())
        fmt::print(stderr, "{}",
                   rig_cost::upload_line(st.calls, st.bytes / 1024,
                                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()));
    return st;
}

bool upload_slot_table(uint64_t version, const std::map<std::string, std::shared_ptr<PaletteBuffer>>* mirrors,
                       PaletteBuffer* shared, size_t offset, std::span<const std::byte> bytes, std::optional<uint64_t>& key) {
    const uint64_t n = mirrors ? mirrors->size() : 0;
    // The mirror count sits above bit 40, so adding a mirror forces a write even at the same
    // version: version 7 with one mirror and with two give different keys. This needs versions
    // below 2^40. An empty key never matches, so the first call writes.
    const uint64_t k = version ^ (n << 40);
    if (key == k) return false;
    key = k;
    if (shared) shared->write(offset, bytes);
    if (mirrors)
        for (const auto& [name, b] : *mirrors)
            if (b) b->write(offset, bytes);
    return true;
}

}  // namespace quarnel_world::rig_palette

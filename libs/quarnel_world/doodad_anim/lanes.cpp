/*
 * Animates material UV offsets, UV rotation and scale, and tints through rows of a shared table.
 * Registration takes a slot, stores its number in the material and keeps the curves in a registry
 * keyed by material. Each tick samples those curves and writes rows as differences from what the
 * material already holds, so a zero row leaves it at its seed. Slots go back to the table when a
 * registration fails or a tick finds the material gone. The probe at the end logs the same
 * registries and rows once for inspection.
 */
#include "quarnel_world/doodad_anim/lanes.hpp"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_bytes/decimal.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::doodad_anim {

namespace {

const engine::log::Target kLog{"quarnel_world::mat_anim"};

// Each warning at most once per run.
void warn_once(bool& flag, std::string_view text) {
    if (flag) return;
    flag = true;
    engine::log::warn(kLog, "{}", text);
}
// One flag per kind of warning; reset_lane_warnings clears them together.
struct Flags {
    bool uv_full = false, uv_missing = false, affine_full = false, tint_full = false, tint_missing = false, dead = false;
};
Flags& flags() {
    static Flags f;
    return f;
}

// An empty cursor is passed on as no sequence, not as sequence 0. The result may be null, so
// callers must check it.
template <class T>
const KeyAnim<T>* choose(const SeqLoops<T>* loops, const Cursor& cur) {
    if (!loops) return nullptr;
    return loops->seq(cur ? std::optional<size_t>(cur->first) : std::nullopt);
}

// A curve flagged as a global sequence runs on the global time modulo its loop length.
template <class T>
float curve_time(const KeyAnim<T>& c, float t, double global) {
    // The modulo is taken in double before narrowing: global 10.5 with a loop of 4 gives 2.5. A
    // loop length of zero would yield NaN and falls through to t.
    if (c.global && c.loop_len > 0) return float(std::fmod(global, double(c.loop_len)));
    return t;
}

glm::vec2 v2(const quarnel_m2::Vec2& v) { return {v[0], v[1]}; }

}  // namespace

// The first per-sequence curve wins over the shared loop, and a null first entry falls through to
// it. Either is sampled at time 0.
glm::vec2 UvLoops::open_offset() const {
    if (translation_per_seq && !translation_per_seq->loops.empty() && translation_per_seq->loops.front())
        return v2(translation_per_seq->loops.front()->sample(0.0f));
    if (translation_loop) return v2(translation_loop->sample(0.0f));
    return glm::vec2(0.0f);
}

// Rounds to steps of 1/q: 0.5 with q 255 is 127.5 steps, which rounds to 128 and gives about
// 0.502.
float quantise(float v, float q) { return std::round(v * q) / q; }

// Each lane kind has its own clock: a shared loop runs on now, a host lane on its host's cursor,
// and an effect on its cursor or its age.
glm::vec4 UvAnimEntry::delta(float now, double global, const Cursor& cur) const {
    glm::vec2 s(0.0f);
    if (const auto* l = std::get_if<UvLoop::Loop>(&lane.v)) {
        if (l->translation) s = v2(l->translation->sample(now));
    } else if (const auto* h = std::get_if<UvLoop::Host>(&lane.v)) {
        // Without a cursor, or a curve for the playing sequence, the offset stays zero and the row
        // becomes the negated seed.
        if (cur)
            if (const auto* c = choose(h->translation.get(), cur)) s = v2(c->sample(curve_time(*c, cur->second, global)));
    } else if (const auto* e = std::get_if<UvLoop::Effect>(&lane.v)) {
        const float age = now - e->created;
        // An effect that plays no sequence is timed from its creation.
        const float g = cur ? cur->second : age;
        const KeyAnim<quarnel_m2::Vec2>* c = choose(e->translation.get(), cur);
        // No curve for the sequence falls back to the effect's shared loop, which may also be
        // null.
        if (!c) c = e->loop.get();
        if (c) {
            // A global curve on an effect loops on the effect's own age, not on the world's global
            // time, so each instance starts from its beginning. Without a loop length it uses the
            // ordinary clock.
            const float t = c->global ? (c->loop_len > 0 ? std::fmod(age, c->loop_len) : g) : g;
            s = v2(c->sample(t));
        }
    }
    s = {quantise(s.x, 4096.0f), quantise(s.y, 4096.0f)};
    // The seed is already in the material, so only the difference goes into the row: a sample of
    // 0.25 over a seed of 0.125 gives 0.125.
    return {s.x - seed.x, s.y - seed.y, 0, 0};
}

// Gives none when no rotation or scale was attached, so a value here also means that transform is
// set.
std::optional<glm::vec4> UvAnimEntry::affine(float now, double global, const Cursor& cur) const {
    if (!transform) return std::nullopt;
    float t = now;
    double g = global;
    if (const auto* e = std::get_if<UvLoop::Effect>(&lane.v)) {
        const float age = now - e->created;
        t = cur ? cur->second : age;
        // As in delta, an effect's global curves run on its age.
        g = age;
    } else if (std::holds_alternative<UvLoop::Host>(lane.v)) {
        // A host with no cursor still turns and scales on the plain time, unlike its translation,
        // which stays at zero.
        t = cur ? cur->second : now;
    }
    quarnel_m2::Vec4 q{0, 0, 0, 1};
    if (const auto* r = choose(transform->rotation.get(), cur)) q = r->sample(curve_time(*r, t, g));
    glm::vec2 sc(0.0f);
    if (const auto* s = choose(transform->scale.get(), cur)) sc = v2(s->sample(curve_time(*s, t, g))) - glm::vec2(1.0f);
    // Only z and w are read, so the quaternion must be a unit turn about Z. Cosine is 1 - 2z² and
    // sine is 2zw: a quarter turn has z = w = 0.7071, giving cosine 0, sine 1 and a row starting
    // (-1, 1).
    const float z = q[2], w = q[3];
    const float c = 1 - z * (2 * z), sn = (2 * z) * w;
    return glm::vec4(c - 1, sn, sc.x, sc.y);  // sc already holds scale - 1: (0, 0) is the identity
}

// Starts from white, which stays when a loop has no curve, or a sequence source has no cursor or
// no matching track. Steps are 1/255 per channel.
glm::vec4 TintAnimEntry::delta(float now, double global, const Cursor& cur) const {
    glm::vec3 c(1.0f);
    if (const auto* l = std::get_if<Loop>(&source)) {
        if (l->curve) {
            const auto v = l->curve->sample(now);
            c = {v[0], v[1], v[2]};
        }
    } else if (const auto* s = std::get_if<Seq>(&source); s && cur) {
        if (const auto* k = choose(s->tracks.get(), cur)) {
            const auto v = k->sample(curve_time(*k, cur->second, global));
            c = {v[0], v[1], v[2]};
        }
    }
    c = {quantise(c.x, 255.0f), quantise(c.y, 255.0f), quantise(c.z, 255.0f)};
    // Relative to the tint the material already holds; the fourth lane is unused and stays zero.
    return {c - base, 0.0f};
}

bool register_uv(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                 UvLoop lane) {
    if (uv.entries.contains(m)) return false;  // the first registration wins
    auto slot = table.take_slot();
    if (!slot) {
        warn_once(flags().uv_full, "mat-anim table full — a UV-scroll batch stays at its seed");
        return false;
    }
    // Storing the slot also returns the material's seed. None means there is no such material, so
    // the slot is given back below before leaving.
    auto seed = mats.set_anim_slot(m, 0, *slot);
    if (!seed) {
        if (!flags().uv_missing) {
            flags().uv_missing = true;
            engine::log::warn(kLog, "mat-anim: no material behind {} — a UV-scroll batch stays at its seed", m);
        }
        table.free(*slot);
        return false;
    }
    if (const auto* h = std::get_if<UvLoop::Host>(&lane.v))
        engine::log::debug(kLog, "mat-anim: per-placement UV lane armed for host {} (slot {})",
                           wmo_portal::entity_text(h->host), *slot);
    else if (const auto* e = std::get_if<UvLoop::Effect>(&lane.v))
        engine::log::debug(kLog, "mat-anim: per-instance UV lane armed for effect {} (slot {})",
                           wmo_portal::entity_text(e->effect), *slot);
    // The entry is added only once slot and seed are both in hand, so an entry in the registry has
    // a slot of its own. Rotation and scale are added later by attach_affine.
    uv.entries.emplace(m, UvAnimEntry{std::nullopt, std::move(lane), glm::vec2(seed->x, seed->y), *slot});
    return true;
}

// Needs the material's UV entry to exist, so it must follow register_uv. Rotation and scale share
// a second slot of their own.
void attach_affine(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                   std::shared_ptr<const SeqLoops<quarnel_m2::Vec4>> rotation, std::shared_ptr<const Vec2Loops> scale) {
    if (!rotation && !scale) return;
    auto it = uv.entries.find(m);
    if (it == uv.entries.end()) return;
    auto slot = table.take_slot();
    if (!slot) {
        warn_once(flags().affine_full, "mat-anim table full — a UV rotation/scale stays at the identity");
        return;
    }
    mats.set_anim_slot(m, 2, *slot);
    // An earlier transform's slot is freed only after the material points at the new one.
    if (it->second.transform) table.free(it->second.transform->slot);
    it->second.transform = UvAffine{std::move(rotation), std::move(scale), *slot};
}

void register_entity_uv(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                        const UvLoops& loops, std::optional<engine::Entity> host) {
    // A shared loop of zero length does not move and counts as absent.
    const bool loop_usable = loops.translation_loop && loops.translation_loop->loop_len > 0;
    if (!loops.translation_per_seq && !loops.rotation_per_seq && !loops.scale_per_seq && !loop_usable) return;
    UvLoop lane;
    // Per-sequence translation needs a host to follow. Without one the lane uses the shared loop,
    // or a null loop that samples as zero, which still gives rotation and scale an entry to attach
    // to.
    if (loops.translation_per_seq && host)
        lane.v = UvLoop::Host{loops.translation_per_seq, *host};
    else
        lane.v = UvLoop::Loop{loop_usable ? loops.translation_loop : nullptr};
    // The result is not needed: if no entry was made, attach_affine finds none and returns. If the
    // material was already registered, its translation stays and the rotation and scale are
    // replaced.
    register_uv(uv, table, mats, m, std::move(lane));
    attach_affine(uv, table, mats, m, loops.rotation_per_seq, loops.scale_per_seq);
}

void register_fx_uv(UvAnimMaterials& uv, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                    const UvLoops& loops, engine::Entity effect, float created) {
    register_uv(uv, table, mats, m, UvLoop{UvLoop::Effect{created, loops.translation_per_seq, loops.translation_loop, effect}});
    attach_affine(uv, table, mats, m, loops.rotation_per_seq, loops.scale_per_seq);
    // Looked up again because registration can fail, when the table is full for instance, and then
    // there is no row to write.
    auto it = uv.entries.find(m);
    if (it == uv.entries.end()) return;
    // The effect's first frame is already right: rows from age 0, global time 0, no cursor.
    table.set(it->second.slot, it->second.delta(created, 0.0, std::nullopt));
    if (auto a = it->second.affine(created, 0.0, std::nullopt)) table.set(it->second.transform->slot, *a);
}

// Follows the same steps as register_uv with anim slot 1: the first registration wins, and a slot
// without a material is returned.
bool register_tint(TintAnimMaterials& tint, mat_anim_table::MatAnimTable& table, LaneMaterials& mats, MaterialId m,
                   decltype(TintAnimEntry::source) source) {
    if (tint.entries.contains(m)) return false;
    auto slot = table.take_slot();
    if (!slot) {
        warn_once(flags().tint_full, "mat-anim table full — a tint batch stays at its seed");
        return false;
    }
    auto base = mats.set_anim_slot(m, 1, *slot);
    if (!base) {
        if (!flags().tint_missing) {
            flags().tint_missing = true;
            engine::log::warn(kLog, "mat-anim: no material behind {} — a tint batch stays at its seed", m);
        }
        table.free(*slot);
        return false;
    }
    tint.entries.emplace(m, TintAnimEntry{std::move(source), *base, *slot});
    return true;
}

// Reads "offset:period" in seconds, such as "5:2". No colon, or a half that does not parse, gives
// none, which duty_stops treats as no duty at all.
std::optional<std::pair<double, double>> parse_duty(const char* value) {
    if (!value) return std::nullopt;
    std::string_view s(value);
    const auto colon = s.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // isspace needs a value in the unsigned char range, hence the casts.
    auto num = [](std::string_view t) -> std::optional<double> {
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
        return quarnel_bytes::decimal_float<double>(t);
    };
    auto off = num(s.substr(0, colon)), per = num(s.substr(colon + 1));
    if (!off || !per) return std::nullopt;
    return std::pair{*off, *per};
}

// Runs until the offset, then alternates running and stopped periods. With "5:2", second 6 is in
// period 0 and runs, second 8 is in period 1 and stops, second 9.5 is in period 2 and runs.
bool duty_stops(const std::optional<std::pair<double, double>>& duty, double real) {
    // Written as a negated comparison so that a NaN period is refused along with zero and negative
    // ones.
    if (!duty || !(duty->second > 0)) return false;
    const double x = real - duty->first;
    if (!(x >= 0)) return false;
    const double periods = std::floor(x / duty->second);
    // Capped before the cast, since converting a double beyond the integer's range is undefined.
    // The cap is odd, so times that far out count as stopped.
    const uint64_t n = periods >= 4294967295.0 ? 4294967295u : uint64_t(periods);
    return (n & 1) != 0;
}

void tick_lanes(UvAnimMaterials& uv, TintAnimMaterials& tint, mat_anim_table::MatAnimTable& table,
                const LaneMaterials& mats, const TickInputs& in, float now, double global) {
    if (uv.entries.empty() && tint.entries.empty()) {
        if (in.any_marked_part)
            warn_once(flags().dead, "mat-anim: parts are marked animated but NOTHING is registered — the UV/tint lane is dead");
        return;
    }
    // A frozen run still advances effect lanes. With none registered the whole pass is skipped,
    // including the removal of entries whose material is gone.
    if (in.frozen && std::none_of(uv.entries.begin(), uv.entries.end(),
                                  [](const auto& kv) { return std::holds_alternative<UvLoop::Effect>(kv.second.lane.v); }))
        return;
    auto cursor_of = [&](engine::Entity e) -> Cursor { return in.cursor ? in.cursor(e) : std::nullopt; };
    // erase returns the next iterator, so the loop advances by itself only for entries that are
    // kept.
    for (auto it = uv.entries.begin(); it != uv.entries.end();) {
        auto& [m, e] = *it;
        if (!mats.exists(m)) {
            // Both slots must go back here, as the entry holding their numbers is about to be
            // erased.
            table.free(e.slot);
            if (e.transform) table.free(e.transform->slot);
            it = uv.entries.erase(it);
            continue;
        }
        const bool effect = std::holds_alternative<UvLoop::Effect>(e.lane.v);
        // Effects are written whether or not their material is in the visible set. Other lanes
        // keep their last row while hidden and jump to the current time when seen again, as
        // sampling depends on the clock and not on earlier rows.
        if (effect || (!in.frozen && in.visible.contains(m))) {
            Cursor cur;
            if (const auto* h = std::get_if<UvLoop::Host>(&e.lane.v)) cur = cursor_of(h->host);
            else if (const auto* f = std::get_if<UvLoop::Effect>(&e.lane.v)) cur = cursor_of(f->effect);
            table.set(e.slot, e.delta(now, global, cur));
            if (auto a = e.affine(now, global, cur)) table.set(e.transform->slot, *a);
        }
        ++it;
    }
    for (auto it = tint.entries.begin(); it != tint.entries.end();) {
        auto& [m, e] = *it;
        if (!mats.exists(m)) {
            table.free(e.slot);
            it = tint.entries.erase(it);
            continue;
        }
        // Tints have no effect kind, so freezing stops them all.
        if (!in.frozen && in.visible.contains(m)) {
            Cursor cur;
            // A looped tint leaves the cursor empty and samples by now.
            if (const auto* s = std::get_if<TintAnimEntry::Seq>(&e.source)) cur = cursor_of(s->host);
            table.set(e.slot, e.delta(now, global, cur));
        }
        ++it;
    }
}

void reset_lane_warnings() { flags() = {}; }

// A dead entity, or one lacking a player or its animations, has no cursor; the lanes then use
// their fallbacks.
Cursor host_seq(const engine::World& w, engine::Entity e) {
    if (!w.alive(e)) return std::nullopt;
    const auto* p = w.get<engine::AnimationPlayer>(e);
    const auto* a = w.get<quarnel_assets::model::anims::ModelAnimations>(e);
    if (!p || !a) return std::nullopt;
    return playing_seq(*p, *a);
}

void tick_anim_materials(engine::World& w) {
    // Parsed once per run; later changes to the switch are not seen.
    static const auto duty = [] {
        const auto v = quarnel_world::switches::matanim_duty.raw();
        return parse_duty(v ? v->c_str() : nullptr);
    }();
    tick_anim_materials_gated(w, duty);
}

void tick_anim_materials_gated(engine::World& w, const std::optional<std::pair<double, double>>& duty) {
    // Taken untracked, so that merely looking at these resources does not mark them changed every
    // frame.
    auto* uv = w.res_mut_untracked<UvAnimMaterials>();
    auto* tint = w.res_mut_untracked<TintAnimMaterials>();
    auto* table = w.res_mut_untracked<mat_anim_table::MatAnimTable>();
    const auto* mats = w.res<LaneMaterialsRef>();
    if (!uv || !tint || !table) return;
    TickInputs in;
    in.any_marked_part = !w.query<const AnimMatPart&>().is_empty();
    // A dead lane is told before the duty gate, whatever frame it stops.
    if (uv->entries.empty() && tint->entries.empty()) {
        if (in.any_marked_part)
            warn_once(flags().dead, "mat-anim: parts are marked animated but NOTHING is registered — the UV/tint lane is dead");
        return;
    }
    // The duty runs on real time, not on the virtual clock the curves use. A stopped frame returns
    // before anything is written, so the rows stay as they were.
    if (const auto* real = w.res<engine::RealTime>(); real && duty_stops(duty, real->elapsed_secs_f64())) return;
    // Read once; text other than "0" turns it on and lifts the freeze of a capture run.
    static const bool live = [] {
        const auto v = quarnel_world::switches::matanim_live.raw();
        return v && *v != "0";
    }();
    in.frozen = quarnel_assets::switches::capture.present() && !live;
    if (!in.frozen) {
        // A part beyond the water wears its material's far-side twin; the lane belongs to the
        // near-side material it was made from.
        const auto* twins = w.res<model_mat::FarSideTwins>();
        for (auto [part, vis, worn] : w.query<const AnimMatPart&, engine::Opt<const engine::Visibility>,
                                              engine::Opt<const engine::MeshMaterial3d<model_mat::ModelMaterial>>>()) {
            // Only an explicit Hidden leaves a part out; one without the component counts as
            // visible.
            if (vis && *vis == engine::Visibility::Hidden) continue;
            // The material worn now takes precedence over the one recorded on the part, which
            // serves only when none is worn.
            MaterialId m = worn ? model_mat::lane_id(worn->h.id()) : part.material;
            if (worn && twins)
                if (auto near = twins->near_of(worn->h.id())) m = model_mat::lane_id(*near);
            in.visible.insert(m);
        }
    }
    in.cursor = [&w](engine::Entity e) { return host_seq(w, e); };
    const auto* clock = w.res<engine::VirtualTime>();
    const double now = clock ? clock->elapsed_secs_f64() : 0.0;
    if (!mats || !mats->materials) return;
    // The version is compared after the tick, so the table is marked changed only when a write or
    // a freed slot moved it.
    const uint64_t before = table->version;
    // The global time is the frame's f32 time widened, so both clocks read the same instant.
    const float now_f32 = float(now);
    tick_lanes(*uv, *tint, *table, *mats->materials, in, now_f32, double(now_f32));
    if (table->version != before) w.res_mut<mat_anim_table::MatAnimTable>();  // marks it changed
}

// ---- the probe ----

std::optional<double> parse_probe_at(const char* value) {
    // An unset switch gives none and the probe stays off. Text that is not a number gives 20
    // seconds.
    if (!value) return std::nullopt;
    std::string_view s(value);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return quarnel_bytes::decimal_float<double>(s).value_or(20.0);
}

namespace {

// Lane ids carry the material's generation above its index.
std::string mat_text(MaterialId m) { return fmt::format("{}v{}", uint32_t(m), uint32_t(m >> 32)); }

const char* vis_name(engine::Visibility v) {
    switch (v) {
        case engine::Visibility::Inherited: return "Inherited";
        case engine::Visibility::Hidden: return "Hidden";
        case engine::Visibility::Visible: return "Visible";
    }
    return "?";
}

std::string cursor_text(const Cursor& c) {
    if (!c) return "none";
    return fmt::format("seq {} at {:.3f}s", c->first, c->second);
}

std::string pair_text(glm::vec2 v) { return fmt::format("({:+.4f},{:+.4f})", v.x, v.y); }
std::string quad_text(glm::vec4 v) { return fmt::format("({:+.4f},{:+.4f},{:+.4f},{:+.4f})", v.x, v.y, v.z, v.w); }

// Shared loops follow no entity and so have no cursor.
Cursor cursor_of_lane(const UvAnimEntry& e, const ProbeInputs& in) {
    if (!in.cursor) return std::nullopt;
    if (const auto* h = std::get_if<UvLoop::Host>(&e.lane.v)) return in.cursor(h->host);
    if (const auto* f = std::get_if<UvLoop::Effect>(&e.lane.v)) return in.cursor(f->effect);
    return std::nullopt;
}

// The loop length of the curve the lane samples (0 for a Host lane, which follows its host).
float sampled_length(const UvAnimEntry& e, const Cursor& cur) {
    if (const auto* l = std::get_if<UvLoop::Loop>(&e.lane.v)) return l->translation ? l->translation->loop_len : 0.0f;
    if (const auto* f = std::get_if<UvLoop::Effect>(&e.lane.v)) {
        // Chooses the curve the same way as the effect branch of delta, so the length belongs to
        // the curve that is sampled.
        const KeyAnim<quarnel_m2::Vec2>* c = choose(f->translation.get(), cur);
        if (!c) c = f->loop.get();
        return c ? c->loop_len : 0.0f;
    }
    return 0.0f;
}

// The UV row at time t of the lane's own clock, the current cursor's sequence kept.
glm::vec2 row_at(const UvAnimEntry& e, const Cursor& cur, float t) {
    if (std::holds_alternative<UvLoop::Loop>(e.lane.v)) return glm::vec2(e.delta(t, t, std::nullopt));
    // Keeps the playing sequence but puts t in place of its time, so the samples walk through that
    // sequence's curve.
    if (cur) return glm::vec2(e.delta(t, t, Cursor{{cur->first, t}}));
    // delta subtracts the creation time again, which leaves an age of t.
    if (const auto* f = std::get_if<UvLoop::Effect>(&e.lane.v)) return glm::vec2(e.delta(f->created + t, t, std::nullopt));
    return glm::vec2(e.delta(t, t, std::nullopt));
}

std::string uv_text(const UvAnimEntry& e, const ProbeInputs& in) {
    const Cursor cur = cursor_of_lane(e, in);
    std::string affine;
    if (e.transform) {
        // Recomputed from the curves at probe time, to set beside the row the table holds.
        const auto live = e.affine(in.now, in.global, cur).value_or(glm::vec4(0.0f));
        affine = fmt::format(" · affine slot {} row {} live {}", e.transform->slot, quad_text(in.table.row(e.transform->slot)),
                             quad_text(live));
    }
    std::string clock;
    if (const auto* l = std::get_if<UvLoop::Loop>(&e.lane.v))
        clock = fmt::format("shared period {:.3f}s", l->translation ? l->translation->loop_len : 0.0f);
    else if (std::holds_alternative<UvLoop::Host>(e.lane.v))
        clock = fmt::format("per-seq playing {}", cursor_text(cur));
    else if (const auto* f = std::get_if<UvLoop::Effect>(&e.lane.v))
        clock = fmt::format("per-instance age {:.3f}s playing {}", in.now - f->created, cursor_text(cur));
    const float len = sampled_length(e, cur);
    std::string samples;
    // Samples at the quarters of the loop: a length of 2 gives 0, 0.5, 1 and 1.5. A length of 0
    // repeats the sample at time 0.
    for (int i = 0; i < 4; ++i) {
        if (i) samples += ' ';
        samples += pair_text(row_at(e, cur, len * float(i) / 4.0f));
    }
    // Row is what the table holds and live is what sampling gives now, so the two can differ for a
    // lane that was not written this frame.
    return fmt::format("uv slot {} seed {} row {} live {}{} {} loop {}", e.slot, pair_text(e.seed),
                       pair_text(glm::vec2(in.table.row(e.slot))), pair_text(glm::vec2(e.delta(in.now, in.global, cur))),
                       affine, clock, samples);
}

std::string tint_text(const TintAnimEntry& e, const ProbeInputs& in) {
    const auto r = in.table.row(e.slot);
    return fmt::format("tint slot {} row ({:+.4f},{:+.4f},{:+.4f})", e.slot, r.x, r.y, r.z);
}

}  // namespace

std::string probe_header(double at, size_t lines, size_t uv, size_t tint) {
    return fmt::format("matanim probe at {:.2f}s — {} animated part(s), {} uv / {} tint registry entries", at, lines, uv, tint);
}

std::vector<std::string> probe_lines(const ProbeInputs& in, std::span<const ProbePart> parts) {
    std::vector<std::string> out;
    std::set<MaterialId> shown;
    for (const auto& p : parts) {
        // Remembered so that the registry loop below lists only UV lanes no part refers to.
        shown.insert(p.material);
        const auto view = in.mats ? in.mats->shown(p.material) : std::nullopt;
        const glm::vec3 slots = view ? view->slots : glm::vec3(0.0f);
        // A material neither live nor parked is reported as parked too: it is not in the assets.
        const bool parked = view ? view->parked : true;
        std::string details;
        if (auto it = in.uv.entries.find(p.material); it != in.uv.entries.end()) details = uv_text(it->second, in);
        if (auto it = in.tint.entries.find(p.material); it != in.tint.entries.end())
            details += (details.empty() ? "" : " · ") + tint_text(it->second, in);
        // The part is marked animated, but neither registry has an entry for its material.
        if (details.empty()) details = "UNREGISTERED";
        out.push_back(fmt::format("matanim  {}  mat {}{}{}  anim_slots ({}, {}, {})  vis {} drawn {}  {}", p.label,
                                  mat_text(p.material), p.far ? " FAR" : "", parked ? " PARKED" : "", int64_t(slots.x),
                                  int64_t(slots.y), int64_t(slots.z), vis_name(p.vis), p.drawn ? 1 : 0, details));
    }
    for (const auto& [m, e] : in.uv.entries)
        if (!shown.contains(m)) out.push_back(fmt::format("matanim  (unmarked)  mat {}  {}", mat_text(m), uv_text(e, in)));
    // Sorted so that the order does not depend on how the query visits entities.
    std::sort(out.begin(), out.end());
    return out;
}

// Reports once, in the first call at or after the set time that has something to show.
void matanim_probe(engine::World& w) {
    auto* probe = w.res_mut_untracked<MatAnimProbe>();
    if (!probe || probe->done || !probe->at) return;
    const auto* clock = w.res<engine::VirtualTime>();
    const double now = clock ? clock->elapsed_secs_f64() : 0.0;
    if (now < *probe->at) return;
    const auto* uv = w.res<UvAnimMaterials>();
    const auto* tint = w.res<TintAnimMaterials>();
    const auto* table = w.res<mat_anim_table::MatAnimTable>();
    if (!uv || !tint || !table) return;
    std::vector<ProbePart> parts;
    const auto* twins = w.res<model_mat::FarSideTwins>();
    // Uses the entity's own world object, or failing that its living parent's. The label is the
    // file name after the last slash or backslash plus the uid, or "-" when neither has one.
    auto label_of = [&w](engine::Entity e) -> std::string {
        const auto* obj = w.get<wmo_portal::pick::WorldObject>(e);
        if (!obj)
            if (const auto* parent = w.get<model_mat::ParentModel>(e); parent && w.alive(parent->e))
                obj = w.get<wmo_portal::pick::WorldObject>(parent->e);
        if (!obj) return "-";
        const auto cut = obj->path.find_last_of("/\\");
        return fmt::format("{}#{}", cut == std::string::npos ? obj->path : obj->path.substr(cut + 1), obj->uid);
    };
    for (auto [e, part, vis, view, worn] :
         w.query<engine::Entity, const AnimMatPart&, engine::Opt<const engine::Visibility>,
                 engine::Opt<const engine::ViewVisibility>,
                 engine::Opt<const engine::MeshMaterial3d<model_mat::ModelMaterial>>>()) {
        ProbePart p{label_of(e), worn ? model_mat::lane_id(worn->h.id()) : part.material, false,
                    vis ? *vis : engine::Visibility::Inherited, view && view->get()};
        // Lanes are registered under the near-side material, so a part wearing the far-side twin
        // is looked up by that one and flagged FAR.
        if (worn && twins)
            if (auto near = twins->near_of(worn->h.id())) p.material = model_mat::lane_id(*near), p.far = true;
        parts.push_back(std::move(p));
    }
    if (parts.empty() && uv->entries.empty() && tint->entries.empty()) return;  // nothing to report yet
    // Set only past the checks above, so a probe that found nothing stays armed and tries again on
    // the next call.
    probe->done = true;
    const auto* mats = w.res<LaneMaterialsRef>();
    ProbeInputs in{*uv, *tint, *table, mats ? mats->materials.get() : nullptr,
                   [&w](engine::Entity e) { return host_seq(w, e); }, float(now), now};
    const auto lines = probe_lines(in, parts);
    engine::log::info(kLog, "{}", probe_header(now, lines.size(), uv->entries.size(), tint->entries.size()));
    for (const auto& l : lines) engine::log::info(kLog, "{}", l);
}

}  // namespace quarnel_world::doodad_anim

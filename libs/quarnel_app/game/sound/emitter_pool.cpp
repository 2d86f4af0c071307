/*
 * Folds the looping props of one sound kit into a single voice and limits how many voices sound.
 * Registration and release edit two structures that must agree: the slots with their records, and
 * by_entity, which maps a prop to its slot index. They start no sound themselves; pump_emitters
 * does that afterwards, walking the slots, spawning or moving the emitter of a serviced slot and
 * starting its kit. A slot that loses its voice hands its emitter to the fading list, which later
 * pumps lower until the emitter is despawned.
 */
#include "quarnel_app/game/sound/emitter_pool.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::emitter_pool {

namespace {

float pool_squared_distance(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

}  // namespace

std::optional<glm::vec3> Entry::nearest(glm::vec3 point) const {
    const Record* best = nullptr;
    float best_d = 0;
    for (const Record& r : records) {
        const float d = pool_squared_distance(r.position, point);
        // The first record is taken whatever its distance, so the starting 0 in best_d is never
        // compared. After that a record must be strictly nearer to win.
        if (!best || d < best_d) {
            best = &r;
            best_d = d;
        }
    }
    if (!best) return std::nullopt;
    return best->position;
}

void AmbientEmitterPool::register_prop(engine::Entity entity, std::uint32_t kit, glm::vec3 position, glm::vec3 listener) {
    if (const auto it = by_entity.find(entity); it != by_entity.end()) {
        Entry& held = entries[it->second];
        // The same kit again is only a move: the record keeps its place in the registration order,
        // and the voice follows at the next pump if this prop is the nearest.
        if (held.kit == kit) {
            for (Record& r : held.records)
                if (r.entity == entity) r.position = position;
            return;
        }
        // A prop belongs to one slot at a time, so a change of kit leaves the old slot first. If
        // it was the last prop there, that slot is freed and may be picked again just below.
        release(entity);
    }
    // The whole array is searched for the kit before a free slot is considered. Slots are freed in
    // the middle, so with slot 2 free and the kit held by slot 5, taking the first match of either
    // kind would give the kit a second slot and a second voice.
    std::optional<std::size_t> slot;
    for (std::size_t i = 0; i < entries.size() && !slot; ++i)
        if (entries[i].kit == kit) slot = i;
    for (std::size_t i = 0; i < entries.size() && !slot; ++i)
        if (entries[i].kit == 0) slot = i;
    // Every slot holds another kit: the registration is dropped.
    if (!slot) return;
    Entry& entry = entries[*slot];
    // A free slot has no records, so the full-slot test below cannot turn the newcomer away, and a
    // claimed slot always ends up with a prop.
    if (entry.kit == 0) {
        entry.kit = kit;
        entry.silenced = false;
    }
    if (entry.records.size() >= SLOT_RECORDS) {
        // The newcomer takes the place of the first prop that lies farther from the listener.
        const float own = pool_squared_distance(position, listener);
        // This finds the first farther prop in registration order, not the farthest one. With the
        // newcomer at squared distance 100 and records at 90, 120 and 400, the one at 120 goes. If
        // none is strictly farther, the newcomer is dropped.
        const auto farther = std::ranges::find_if(
            entry.records, [&](const Record& r) { return pool_squared_distance(r.position, listener) > own; });
        if (farther == entry.records.end()) return;
        // The map entry goes first, because erasing the record invalidates the iterator that names
        // the entity. A leftover map entry would make a later registration of that prop look like
        // a move.
        by_entity.erase(farther->entity);
        entry.records.erase(farther);
    }
    entry.records.push_back({entity, position});
    by_entity[entity] = *slot;
}

void AmbientEmitterPool::release(engine::Entity entity) {
    const auto it = by_entity.find(entity);
    if (it == by_entity.end()) return;
    // The slot is looked up before the map entry is erased, as the erase invalidates the iterator
    // holding its index.
    Entry& entry = entries[it->second];
    by_entity.erase(it);
    std::erase_if(entry.records, [&](const Record& r) { return r.entity == entity; });
    if (!entry.records.empty()) return;
    // Kit and emitter are copied out because the reset below clears both, and the fade needs them.
    // A slot that was never serviced has no emitter and so nothing to fade.
    const std::uint32_t kit = entry.kit;
    const std::optional<engine::Entity> emitter = entry.emitter;
    entry = Entry{};
    if (emitter) fading.push_back({*emitter, kit, 1.0f});
}

void register_prop(AmbientEmitterPool& pool, engine::Entity entity, std::uint32_t kit, glm::vec3 position,
                   glm::vec3 listener) {
    pool.register_prop(entity, kit, position, listener);
}

void release(AmbientEmitterPool& pool, engine::Entity entity) { pool.release(entity); }

void register_keeping_first(AmbientEmitterPool& pool, engine::Entity entity, std::uint32_t kit, glm::vec3 position,
                            glm::vec3 listener) {
    // The kit argument is ignored for a registered prop, even when it differs from the slot's kit.
    if (const auto it = pool.by_entity.find(entity); it != pool.by_entity.end()) {
        for (Record& r : pool.entries[it->second].records)
            if (r.entity == entity) r.position = position;
        return;
    }
    pool.register_prop(entity, kit, position, listener);
}

std::string summary_line(const std::vector<Serviced>& serviced, const std::vector<std::uint32_t>& withheld,
                         std::size_t entitled, std::size_t fading, KitNamer name, const void* context) {
    std::string served;
    std::size_t sounding = 0;
    // An example entry: kit 12 without a name and not sounding reads "12 (?) [out of range]", and
    // it is left out of the sounding count.
    for (const Serviced& s : serviced) {
        if (!served.empty()) served += ", ";
        served += fmt::format("{} ({}){}", s.kit, name(context, s.kit).value_or("?"), s.sounding ? "" : " [out of range]");
        if (s.sounding) ++sounding;
    }
    std::string held;
    for (const std::uint32_t kit : withheld) {
        if (!held.empty()) held += ", ";
        held += fmt::format("{} ({})", kit, name(context, kit).value_or("?"));
    }
    return fmt::format("emitter pool: serviced [{}] — {} sounding, {} entitled entr{}, withheld by the cap [{}], {} fading",
                       served, sounding, entitled, entitled == 1 ? "y" : "ies", held, fading);
}

void release_emitters_on_despawn(engine::RemovedComponents<quarnel_world::doodad_anim::DoodadAnimHost> hosts,
                                 engine::RemovedComponents<world_touch::GoAnim> objects,
                                 engine::Option<engine::ResMut<AmbientEmitterPool>> pool) {
    // An entity that lost both components is listed twice; the first release takes it out of
    // by_entity, so the check below skips the second.
    std::vector<engine::Entity> gone = hosts.read();
    for (const engine::Entity e : objects.read()) gone.push_back(e);
    if (!pool) return;
    for (const engine::Entity e : gone)
        if ((*pool).get().by_entity.contains(e)) (*pool).edit().release(e);
}

namespace {

// The context must point to a SoundKits, which is what pump_emitters passes along with this
// function.
std::optional<std::string> pool_kit_name(const void* context, std::uint32_t kit) {
    return kit::kit_name(*static_cast<const kit::SoundKits*>(context), kit);
}

}  // namespace

void pump_emitters(engine::Option<engine::ResMut<AmbientEmitterPool>> pool_param, PoolEmitters emitters,
                   engine::Option<engine::Res<engine::FrameTime>> time, engine::Option<engine::ResMut<kit::SoundKits>> kits_param,
                   engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                   engine::Option<engine::NonSendMut<SoundOutput>> output_param,
                   engine::Option<engine::Res<SoundConfig>> config, engine::Option<engine::Res<AudioListener>> listener_param,
                   engine::Commands commands) {
    if (!pool_param || !kits_param || !assets || !output_param || !config || !(*output_param).get().mixer) return;
    // An empty pool that reported nothing has nothing to do: touch no resource.
    if (const AmbientEmitterPool& idle = (*pool_param).get();
        idle.by_entity.empty() && idle.fading.empty() && idle.last_serviced.empty() && idle.last_withheld.empty() &&
        std::ranges::none_of(idle.entries, [](const Entry& e) { return e.emitter.has_value(); }))
        return;
    // A pool that has just become empty still gets here once, because its last summary is not
    // empty yet. That pump logs the change and stores the empty lists, after which the early
    // return applies.
    AmbientEmitterPool& pool = (*pool_param).edit();
    kit::SoundKits& kits = (*kits_param).edit();
    SoundOutput& output = (*output_param).edit();
    const glm::vec3 listener = listener_param ? (*listener_param)->position : glm::vec3(0.0f);

    // Fades: a voice whose level ran out, or whose channel ended by itself, is stopped and its
    // emitter despawned.
    const float step = (time ? (*time)->delta_secs() : 0.0f) / FADE_SECONDS;
    // Fades run before the slots are serviced, so a voice handed over below starts to fall at the
    // next pump. A frame of 0.75 s lowers the level by 0.25, which ends a fade after four pumps.
    // Without a frame time the step is 0, but voices that ended by themselves are still cleared.
    std::erase_if(pool.fading, [&](Fading& f) {
        f.level -= step;
        if (f.level <= 0.0f || !kit::source_kit_playing(output, f.emitter, f.kit)) {
            kit::stop_source(output, f.emitter);
            commands.entity(f.emitter).despawn();
            return true;
        }
        kit::set_source_kit_gain(output, f.emitter, f.kit, std::min(f.level, 1.0f));
        return false;
    });

    for (Entry& entry : pool.entries) {
        if (entry.kit == 0 || entry.silenced || kits.catalog.get(entry.kit)) continue;
        entry.silenced = true;
        // The reported set is shared by the three warnings of this function, so a kit is warned
        // about once in total, whichever problem comes first.
        if (pool.reported.insert(entry.kit).second)
            engine::log::warn("doodad emitter kit {}: no SoundEntries row — entry silenced permanently (further reports for "
                              "this kit suppressed)",
                              entry.kit);
    }

    std::vector<Serviced> serviced;
    std::vector<std::uint32_t> withheld;
    std::size_t sounding = 0;
    std::size_t entitled = 0;
    for (Entry& entry : pool.entries) {
        const bool is_entitled = entry.kit != 0 && !entry.silenced && !entry.records.empty();
        // The cap counts voices that really sound, not serviced slots. If slots 0 to 5 are
        // entitled and slot 1 stays silent, slots 0, 2, 3 and 4 sound and slot 5 is withheld.
        if (!is_entitled || sounding >= SOUNDING_SLOTS) {
            if (is_entitled) {
                ++entitled;
                withheld.push_back(entry.kit);
            }
            // The exchange empties the slot's emitter, so a slot that regains its place spawns a
            // new one while the old voice is still fading.
            if (entry.emitter) pool.fading.push_back({*std::exchange(entry.emitter, std::nullopt), entry.kit, 1.0f});
            continue;
        }
        ++entitled;
        // An entitled slot has at least one record, so nearest returns a value here.
        const glm::vec3 target = entry.records.size() == 1 ? entry.records.front().position : *entry.nearest(listener);
        if (entry.emitter) {
            if (auto found = emitters.get(*entry.emitter)) {
                auto& transform = std::get<1>(*found);
                if (transform->translation != target) transform.edit().translation = target;
            } else if (pool.reported.insert(entry.kit).second) {
                engine::log::warn("doodad emitter {}v{}: transform unreachable ({}) — kit {} is stuck at its first emitter",
                                  entry.emitter->index, entry.emitter->gen, "no pool emitter with a Transform", entry.kit);
            }
        } else {
            engine::Transform at;
            at.translation = target;
            entry.emitter = commands.spawn(PoolEmitter{}, at).id();
        }
        // A running voice is only counted. One that never started or has ended falls through and
        // is tried again at every pump in which the slot is serviced.
        if (kit::source_kit_playing(output, *entry.emitter, entry.kit)) {
            serviced.push_back({entry.kit, true});
            ++sounding;
            continue;
        }
        kit::KitPlayOptions options;
        // The emitter is the key by which the voice is found later, to test it, to lower its gain
        // and to stop it.
        options.source = *entry.emitter;
        options.force_loop = true;
        options.allow_overlap = true;
        auto played = kit::play_kit_ext(kits, **assets, output, **config, listener, kit::KitRef::id(entry.kit), target,
                                        kit::SoundCategory::Sfx, options);
        if (!played && pool.reported.insert(entry.kit).second)
            engine::log::warn("doodad emitter kit {}: {} (further reports for this kit suppressed)", entry.kit,
                              played.error());
        // The output is asked again because a call without an error may still have started
        // nothing; such a slot takes no sounding place.
        const bool now = kit::source_kit_playing(output, *entry.emitter, entry.kit);
        serviced.push_back({entry.kit, now});
        if (now) ++sounding;
    }

    if (serviced == pool.last_serviced && withheld == pool.last_withheld) return;
    if (engine::log::enabled(engine::log::Level::Debug))
        engine::log::debug("{}", summary_line(serviced, withheld, entitled, pool.fading.size(), &pool_kit_name, &kits));
    // The lists are moved only after the log call above has read them.
    pool.last_serviced = std::move(serviced);
    pool.last_withheld = std::move(withheld);
}

}  // namespace quarnel_app::sound::emitter_pool

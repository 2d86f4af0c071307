/*
 * Paints character skins as pool jobs and keeps the resulting images by SkinKey. body_atlas
 * answers from the cached images or starts a job, and land_skin_composites later collects finished
 * jobs and installs their images for the next call to find. A skin that cannot be painted is
 * cached as an empty entry, so it is not tried again while that entry stands. A caller that cannot
 * wait uses take_and_finish, and a shared claim flag decides whether the pool or that caller does
 * the painting.
 */
#include "quarnel_app/game/entities/skin_composite.hpp"

#include <exception>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/gpu_blp.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::entities::skin_composite {

namespace {
const engine::log::Target kLog{"quarnel_app::entities"};
namespace sections = quarnel_formats::characters::sections;
using quarnel_formats::BlpMipChain;

// The running hash feeds into each step, so the order of the values counts and swapping two of
// them normally gives another hash.
void mix(size_t& h, uint64_t v) { h ^= std::hash<uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

// The key's five emblem words in the order of the tabard design.
sections::GuildEmblem emblem_of(const std::array<uint32_t, 5>& e) {
    // The casts keep the bits, so 0xFFFFFFFF becomes -1.
    return {int32_t(e[0]), int32_t(e[1]), int32_t(e[2]), int32_t(e[3]), int32_t(e[4])};
}
}  // namespace

// Equal keys must hash alike, so mix in only what the key's equality compares.
size_t SkinKeyHash::operator()(const SkinKey& k) const noexcept {
    size_t h = 0;
    for (uint8_t b : {k.race, k.sex, k.skin, k.face, k.facial_hair, k.hair_style, k.hair_colour}) mix(h, b);
    for (uint32_t id : k.equipment) mix(h, id);
    // Presence is mixed in by itself, so that no emblem and an emblem of five zeros feed different
    // values.
    mix(h, k.emblem.has_value());
    if (k.emblem)
        for (uint32_t v : *k.emblem) mix(h, v);
    mix(h, k.emblem_flag);
    return h;
}

engine::Result<BlpMipChain> read_texture(const quarnel_formats::chain::Chain& chain, std::string_view path) {
    return quarnel_formats::read_texture_mip_chain(chain, path);
}

// Gives no chain for a missing archive chain, a cancelled job or a failed one. A stop request is
// noticed before each texture read, not during one.
std::optional<BlpMipChain> work(const SkinJob& job, std::stop_token stop) {
    if (!job.chain) return std::nullopt;
    bool stopped = false;
    const sections::TextureLoader load = [&](std::string_view path) -> engine::Result<BlpMipChain> {
        if (stop.stop_requested()) {
            stopped = true;
            return engine::failf("cancelled");
        }
        return read_texture(*job.chain, path);
    };
    auto out = job.plan.run(load);
    // Tested before the result, so that a cancelled job yields nothing whatever run returned, and
    // logs no warning.
    if (stopped) return std::nullopt;
    if (!out) {
        engine::log::warn(kLog, "body skin composite failed: {}", out.error());
        return std::nullopt;
    }
    return std::move(*out);
}

// The task holds its own reference to the shared state, so the job data stays alive even if this
// object goes first.
RunningComposite::RunningComposite(engine::TaskPool& pool, SkinJob job)
    : shared_(std::make_shared<Shared>(std::move(job))),
      task_(pool.spawn([shared = shared_](std::stop_token stop) -> std::optional<BlpMipChain> {
          // exchange returns the old value: whoever comes first sees false and paints, the other
          // sees true and leaves.
          if (shared->claimed.exchange(true)) return std::nullopt;  // taken by a caller
          return work(shared->job, stop);
      })) {}

// An empty outer value means still running; an empty inner one means finished without a result.
std::optional<std::optional<BlpMipChain>> RunningComposite::poll() { return task_.poll_once(); }

// Paints on the calling thread if the pool has not begun, otherwise waits for the pool's result.
// Either way the caller blocks.
std::optional<BlpMipChain> RunningComposite::finish_now() {
    if (!shared_->claimed.exchange(true)) {
        // The claim is already set, so the queued task returns empty even if it still runs.
        task_.cancel();
        return work(shared_->job);
    }
    auto done = task_.wait();
    return done ? std::move(*done) : std::nullopt;
}

// A job already listed under this key is replaced; body_atlas checks for one before it comes here.
void SkinComposites::request_with(engine::TaskPool& pool, SkinKey key, SkinJob job) {
    running.insert_or_assign(std::move(key), RunningComposite(pool, std::move(job)));
}

// Removes and returns the finished jobs, leaving the others in place for a later call.
std::vector<std::pair<SkinKey, std::optional<BlpMipChain>>> SkinComposites::land() {
    std::vector<std::pair<SkinKey, std::optional<BlpMipChain>>> out;
    for (auto it = running.begin(); it != running.end();) {
        std::optional<std::optional<BlpMipChain>> done;
        try {
            done = it->second.poll();
        } catch (const std::exception& e) {
            // A job that died (out of memory) counts as a failed composite, never as a crash here.
            engine::log::warn(kLog, "body skin composite failed: {}", e.what());
            // Sets the outer value with an empty inner one, which reads as finished without an
            // image, so the job is removed below and not polled again.
            done.emplace();
        }
        if (!done) {
            ++it;
            continue;
        }
        // The key is copied out before erase destroys the entry that holds it.
        out.emplace_back(it->first, std::move(*done));
        it = running.erase(it);
    }
    return out;
}

// An empty outer value means no job was running for the key. The result is not installed here;
// that is left to the caller.
std::optional<std::optional<BlpMipChain>> SkinComposites::take_and_finish(const SkinKey& key) {
    auto it = running.find(key);
    if (it == running.end()) return std::nullopt;
    RunningComposite job = std::move(it->second);
    running.erase(it);
    return job.finish_now();
}

// A missing chain is stored as an empty entry, which body_atlas then reports as NoImage.
std::optional<engine::Handle<engine::Image>> SkinComposites::install(const SkinKey& key, std::optional<BlpMipChain> chain,
                                                                     engine::Assets<engine::Image>& store) {
    if (!chain) {
        images.insert(key, std::nullopt);
        return std::nullopt;
    }
    engine::Handle<engine::Image> h =
        store.add(quarnel_assets::blp::world_art_image(quarnel_assets::gpu_blp::for_upload(std::move(*chain)), true, true));
    images.insert(key, h);
    return h;
}

// The image is cached under the key alone, so the equipment passed in must be the equipment the
// key describes.
BodyAtlas body_atlas(SkinComposites& composites, engine::TaskPool& pool, const sections::CharSections& table,
                     std::shared_ptr<const quarnel_formats::chain::Chain> chain, const SkinKey& key,
                     const sections::Equipment& equipment) {
    // The outer value tells whether the key has an entry, the inner one whether that entry has an
    // image.
    if (auto cached = composites.images.fetch(key)) {
        if (*cached) return {BodyAtlas::State::Ready, std::move(*cached)};
        return {BodyAtlas::State::NoImage, std::nullopt};
    }
    // Two characters with the same key share one job: the second call finds it here and gets the
    // default answer, as the first did.
    if (composites.running.contains(key)) return {};
    const sections::CharacterLook look{key.race, key.sex, key.skin, key.face, key.facial_hair, key.hair_style,
                                       key.hair_colour};
    std::optional<sections::GuildEmblem> emblem;
    if (key.emblem) emblem = emblem_of(*key.emblem);
    auto plan = table.composite_plan(look, equipment, emblem, key.emblem_flag != 0);
    if (!plan) {
        composites.images.insert(key, std::nullopt);
        return {BodyAtlas::State::NoImage, std::nullopt};
    }
    composites.request_with(pool, key, SkinJob{std::move(*plan), std::move(chain)});
    return {};
}

// Results leave the running list in land(), so the image store is checked for beforehand.
void land_skin_composites(engine::World& w) {
    auto* composites = w.res_mut_untracked<SkinComposites>();
    // Without an image store the finished jobs wait in place rather than being thrown away.
    if (!composites || composites->running.empty() || !w.res<engine::Assets<engine::Image>>()) return;
    auto landed = composites->land();
    if (landed.empty()) return;
    auto& store = *w.res_mut<engine::Assets<engine::Image>>();
    // Fetched with tracking once something has landed, so frames that land nothing do not mark the
    // resource changed.
    composites = w.res_mut<SkinComposites>();
    for (auto& [key, chain] : landed) composites->install(key, std::move(chain), store);
}

}  // namespace quarnel_app::entities::skin_composite

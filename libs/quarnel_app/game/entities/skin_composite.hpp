// Character skin composites: body textures painted from the character's look as background jobs on
// the async compute pool, landed once a frame without waiting, and kept as images in a cache that
// the art scope thins out far from the view. Equal looks share one job and one image.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"
#include "quarnel_assets/spatial_cache.hpp"
#include "quarnel_formats/blp.hpp"
#include "quarnel_formats/characters/sections.hpp"

namespace engine {
template <class A>
class Assets;
}
namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::entities::skin_composite {

// The look one composite depicts; fields in hashing order.
struct SkinKey {
    uint8_t race = 0;
    uint8_t sex = 0;  // 0 male, 1 female
    uint8_t skin = 0;
    uint8_t face = 0;
    uint8_t facial_hair = 0;
    uint8_t hair_style = 0;
    uint8_t hair_colour = 0;  // colours both the scalp and the facial hair
    // Item display ids of the eight body slots in the composition plan's order; 0 = nothing worn.
    std::array<uint32_t, 8> equipment{};
    std::optional<std::array<uint32_t, 5>> emblem;
    uint8_t emblem_flag = 0;  // paint a present emblem even when the tabard does not ask for one
    bool operator==(const SkinKey&) const = default;
};
struct SkinKeyHash {
    size_t operator()(const SkinKey& k) const noexcept;
};

// The work of one composite: its own copy of the plan and a shared handle on the archive chain.
struct SkinJob {
    quarnel_formats::characters::sections::CompositePlan plan;
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
};

// One texture of the chain with all its mip levels. Reads through the chain are independent
// positioned reads on an immutable index, so jobs on several threads share it without a lock.
engine::Result<quarnel_formats::BlpMipChain> read_texture(const quarnel_formats::chain::Chain& chain,
                                                          std::string_view path);
// Paints the composite; a base skin that cannot be read logs one warning and yields nothing. A stop
// request (the task was dropped) ends the job between reads, with nothing and no message.
std::optional<quarnel_formats::BlpMipChain> work(const SkinJob& job, std::stop_token stop = {});

using SkinTask = engine::Task<std::optional<quarnel_formats::BlpMipChain>>;

// A job handed to the pool. Whoever claims it first paints it: the pool's thread, or a caller that
// needs the image at once and takes a job that has not started yet.
class RunningComposite {
public:
    RunningComposite(engine::TaskPool& pool, SkinJob job);
    // Polls once without waiting: the result when the pool's thread has painted it.
    std::optional<std::optional<quarnel_formats::BlpMipChain>> poll();
    // Paints it here when no thread has started it, else waits for the thread's result.
    std::optional<quarnel_formats::BlpMipChain> finish_now();

private:
    struct Shared {
        explicit Shared(SkinJob j) : job(std::move(j)) {}
        SkinJob job;
        std::atomic<bool> claimed{false};
    };
    std::shared_ptr<Shared> shared_;
    SkinTask task_;  // dropped: the job is cancelled (never started, or asked to stop)
};

struct SkinComposites {
    // Finished composites by look: an image, or nothing when the composite failed (not tried again
    // while cached). A dropped entry releases its image handle.
    quarnel_assets::spatial_cache::SpatialCache<SkinKey, std::optional<engine::Handle<engine::Image>>, SkinKeyHash>
        images;
    // Composites being painted; dropping one cancels it.
    std::unordered_map<SkinKey, RunningComposite, SkinKeyHash> running;

    // Starts the job on the pool; a task still running for the key is replaced (and so cancelled).
    void request_with(engine::TaskPool& pool, SkinKey key, SkinJob job);
    // Polls every running task once without waiting; the finished ones leave `running`.
    std::vector<std::pair<SkinKey, std::optional<quarnel_formats::BlpMipChain>>> land();
    // For previews that must show the body this frame: takes the key's running job out and finishes
    // it at once (painting it here when it had not started). Nothing when none is running.
    std::optional<std::optional<quarnel_formats::BlpMipChain>> take_and_finish(const SkinKey& key);
    // Stores the composite (or "no image") under the key as freshly used and returns a second
    // strong handle to its image.
    std::optional<engine::Handle<engine::Image>> install(const SkinKey& key,
                                                         std::optional<quarnel_formats::BlpMipChain> chain,
                                                         engine::Assets<engine::Image>& images_store);
    // Empties the cache and cancels every running task; their results never land.
    void clear() {
        images.clear();
        running.clear();
    }
};

// What the appearance code's request for a body image answers.
struct BodyAtlas {
    enum class State : uint8_t { Ready, NoImage, NotYet } state = State::NotYet;
    std::optional<engine::Handle<engine::Image>> image;
};
// The request order the appearance code follows: a cached entry (even "no image") ends it, a
// running job means "not yet", else the composition plan is made; no plan stores "no image", a
// plan starts a job with the sections' chain.
BodyAtlas body_atlas(SkinComposites& composites, engine::TaskPool& pool,
                     const quarnel_formats::characters::sections::CharSections& sections,
                     std::shared_ptr<const quarnel_formats::chain::Chain> chain, const SkinKey& key,
                     const quarnel_formats::characters::sections::Equipment& equipment);

// Every frame after the cache eviction and before the visuals: lands and installs the finished
// composites (the cache keeps its own handle).
void land_skin_composites(engine::World& world);

}  // namespace quarnel_app::entities::skin_composite

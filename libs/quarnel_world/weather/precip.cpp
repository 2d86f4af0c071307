/*
 * Simulates rain or snow falling around a viewer and turns it into vertices. WeatherWind::update
 * derives the viewer's motion, which run_kind reads to place new drops, so it has to run first for
 * the placement to follow the current frame. In run_kind a drop is queued in the pending batch,
 * passes with it to the packets, is released into the live drops at its own time and ends as a
 * short-lived patter where it meets the ground. The push functions and the two text reports only
 * read that state.
 */
#include "quarnel_world/weather/precip.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "quarnel_world/xorshift.hpp"

namespace quarnel_world::weather::precip {

namespace {

const KindConstants kRain{35000.0f, 37.5f, 121995.578f, 49152, 65.0f, false};
const KindConstants kSnow{14000.0f, 30.0f, 102628.117f, 131072, 45.0f, true};

float dist2(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

glm::vec3 normalized_or(glm::vec3 v, glm::vec3 fallback) {
    // The negated test also catches a NaN length, so a zero, NaN or infinite vector yields the
    // fallback and never reaches the division.
    const float len = glm::length(v);
    if (!(len > 0.0f) || !std::isfinite(len)) return fallback;
    return v / len;
}

}  // namespace

float KindConstants::fall(float d, float u) const { return snow ? 2.0f + 3.5f * d + d * u : 28.0f + 4.0f * d + 2.0f * d * u; }
float KindConstants::drift(float d, float u) const { return snow ? d * (5.485f + u) + 0.015f : d * (8.49f + 2.0f * u) + 0.01f; }
// Full angle of the drift fan in radians. Density narrows it for snow, from a whole turn at 0 to
// about 20 degrees at 1, but widens it for rain, from 3 to 15 degrees.
float KindConstants::spread(float d) const { return snow ? 6.2831855f - 5.9341197f * d : 0.05235988f + 0.20943952f * d; }

// Anything that is not Snow, None included, gets the rain constants.
const KindConstants& constants(uint8_t kind) { return kind == Snow ? kSnow : kRain; }

float uniform(uint32_t& x) { return rng::unit(x); }

int32_t cell_of(float v) {
    // Floor rather than truncation, so -0.1 falls in cell -1 and not in cell 0 with its positive
    // neighbours. The tests below keep NaN and out-of-range values from the integer cast, where
    // they would be undefined.
    const float c = std::floor(v / kCell);
    if (std::isnan(c)) return 0;
    if (c >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (c <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(c);
}

// Discards the open batch and the packets not yet past their closing time. Packets already due,
// live drops and patters stay, so what is in the air finishes falling.
void Pool::cut(float elapsed) {
    pending.reset();
    std::erase_if(packets, [&](const Batch& b) { return !(b.closes_at < elapsed); });
}

size_t Pool::pending_len() const {
    size_t n = pending ? pending->entries.size() : 0;
    for (const Batch& b : packets) n += b.entries.size();
    return n;
}

float HeightCache::ground_y(float x, float z, float ray_top, const GroundRay& ray) {
    // A cached height is valid only for about the same ray start, since a ray from above a roof
    // and one from below it meet different surfaces. Moving the start by more than 8, or growing
    // past 20000 cells, empties the cache.
    if (std::fabs(ray_top - top) > 8.0f || cells.size() > 20000) {
        cells.clear();
        top = ray_top;
    }
    const std::pair key{cell_of(x), cell_of(z)};
    if (auto it = cells.find(key); it != cells.end()) return it->second;
    // Casts at the cell's centre, so the answer does not depend on which point of the cell asked
    // first.
    const glm::vec3 origin((float(key.first) + 0.5f) * kCell, ray_top, (float(key.second) + 0.5f) * kCell);
    const auto hit = ray ? ray(origin, 250.0f) : std::nullopt;
    // A miss, or an empty ray function, counts as ground 200 below the ray's start and is cached
    // like a hit.
    const float h = hit ? ray_top - *hit : ray_top - 200.0f;
    cells.emplace(key, h);
    return h;
}

void WeatherWind::update(glm::vec3 p, glm::vec3 f, float s, float dt) {
    if (!(dt > 0.0f)) return;
    float dx = 0, dz = 0;
    if (has_last) {
        dx = p.x - last_position.x;
        dz = p.z - last_position.z;
        // A step longer than 10 units and faster than 100 units per second is taken as a jump, not
        // travel: the history goes and this frame counts as standing still.
        if (dx * dx + dz * dz > std::max((100.0f * dt) * (100.0f * dt), 100.0f)) {
            samples.clear();
            dx = dz = 0;
        }
    }
    has_last = true;
    last_position = p;
    samples.emplace_back(dt, glm::vec3(dx, 0.0f, dz));
    float total = 0;
    for (const auto& sm : samples) total += sm.first;
    // Sheds the oldest samples while the rest still span 0.149 s, and keeps at least one. With
    // steps of 0.05 s, three samples remain.
    size_t first = 0;
    while (samples.size() - first > 1 && total - samples[first].first >= 0.149f) total -= samples[first++].first;
    samples.erase(samples.begin(), samples.begin() + std::ptrdiff_t(first));
    glm::vec3 sum(0.0f);
    for (const auto& sm : samples) sum += sm.second;
    // Equals sum / (total + 0.001), so 1.5 units over 0.15 s read as about 9.93 per second.
    velocity = sum / ((total * 1000.0f + 1.0f) * 0.001f);
    const float m = glm::dot(velocity, velocity);
    // Below 1 unit per second the direction of travel is too weak to use, so the view direction
    // takes over; looking straight up or down keeps the previous dir.
    if (m >= 1.0f) {
        dir = velocity / std::sqrt(m);
    } else {
        const glm::vec3 h(f.x, 0.0f, f.z);
        if (glm::length(h) > 0.0f) dir = glm::normalize(h);
    }
    // A turn by this yaw about +Y carries -Z onto dir.
    yaw = std::atan2(-dir.x, -dir.z);
    // Turning about this axis tips the up vector toward the travel, reaching 45 degrees at 30
    // units per second; 15 gives 22.5. The axis for lean is built the same way from dir.
    const glm::vec3 axis_t(velocity.z, 0.0f, -velocity.x);
    if (m < 0.001f || !(glm::length(axis_t) > 0.0f))
        tilt = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    else
        tilt = glm::angleAxis(std::min(std::sqrt(m) / 30.0f, 1.0f) * glm::radians(45.0f), glm::normalize(axis_t));
    const glm::vec3 axis_l(dir.z, 0.0f, -dir.x);
    if (!(glm::length(axis_l) > 0.0f))
        lean = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    else
        lean = glm::angleAxis(std::clamp(s / 18.0f, 0.0f, 1.0f) * glm::radians(65.0f), glm::normalize(axis_l));
}

void run_kind(Pool& pool, uint8_t kind, const WeatherState& weather, const WeatherWind& wind, HeightCache& heights,
              const GroundRay& ray, uint32_t& rng, float now, float dt, glm::vec3 c) {
    const KindConstants& k = constants(kind);
    // A pool whose kind is not the current weather gets density 0: it spawns nothing, but its
    // queued and falling drops still play out below.
    const float d = weather.kind == kind ? weather.density : 0.0f;

    std::erase_if(pool.packets, [&](const Batch& b) { return dist2(b.origin, c) > kPacketReach2; });
    std::erase_if(pool.drops, [&](const Drop& dr) { return dist2(dr.position, c) > k.retire2; });

    const float rate = weather.density_gain() * k.full_rate * d * 0.5f;
    // The step counts for at most 1/60 s, so a long frame does not release a burst: a rate of 300
    // yields 5 after a 0.1 s frame, not 30.
    const float n = rate * std::min(dt, 0.016666668f);
    // An open batch closes by its own rules whether or not this frame spawns: when the weather thins
    // below a drop per frame, the drops it already queued must still be released.
    if (pool.pending) {
        const Batch& b = *pool.pending;
        if (b.count >= kPacketSize || now - b.opened_at >= k.full_rate / float(kPacketSize) || now >= b.closes_at) {
            if (!b.entries.empty()) pool.packets.push_back(std::move(*pool.pending));
            pool.pending.reset();
        }
    }
    if (n > 1.0f) {
        if (!pool.pending) {
            Batch b;
            b.origin = c;
            b.opened_at = now;
            // The time a packet takes to fill at the current rate.
            b.closes_at = now + float(kPacketSize) / std::max(rate, 1.0f);
            pool.pending = std::move(b);
        }
        Batch& batch = *pool.pending;
        const float room = float(kPacketSize - std::min<size_t>(batch.count, kPacketSize));
        // Takes roughly the whole part: 5.7 becomes 5.2 and rounds to 5. A full batch gives -0.5,
        // which ends as 0.
        float want = std::max(0.0f, std::nearbyint(std::min(n, room) - 0.5f));
        const size_t alive = pool.drops.size() + pool.pending_len();
        // Queued drops count toward the cap as well, since they will go live later. The test keeps
        // the unsigned subtraction from wrapping.
        const size_t spare = alive >= k.cap ? 0 : k.cap - alive;
        const size_t count = std::min(size_t(want), spare);
        for (size_t i = 0; i < count; ++i) {
            const float u1 = uniform(rng), u2 = uniform(rng), u3 = uniform(rng), u4 = uniform(rng), u5 = uniform(rng);
            const float ox = (2.0f * u1 - 1.0f) * k.half_extent, oz = (2.0f * u2 - 1.0f) * k.half_extent;
            const float vf = k.fall(d, u3), s = k.drift(d, u4);
            const float theta = -1.57f + (u5 - 0.5f) * k.spread(d);
            const glm::vec3 v(-s * std::cos(theta), -vf, -s * std::sin(theta));
            const float t = k.top / vf;
            // Shifts the start upstream by the drift during the fall, so before the lean is
            // applied the drop crosses the viewer's height at (ox, oz). With a top of 60 and a
            // fall speed of 30, a drift of 8 moves it 16 units.
            const glm::vec3 local = wind.lean * glm::vec3(ox - v.x * t, k.top, oz - v.z * t);
            const glm::vec3 p = glm::vec3(c.x + 1.75f * wind.velocity.x, c.y, c.z + 1.75f * wind.velocity.z) + local;
            const float g = heights.ground_y(p.x, p.z, c.y + k.top, ray);
            // A start point at or under the ground is skipped, not retried, so fewer than count
            // drops may be queued.
            if (g >= p.y) continue;
            ++batch.count;
            // Replays the spawn's offset within the batch after closing time: opened at 10.0,
            // closing at 10.2 and spawned at 10.05, the drop is released at 10.25.
            batch.entries.push_back(Pending{Drop{cell_of(p.x), cell_of(p.z), p, v, g, 0.0f},
                                            batch.closes_at + (now - batch.opened_at)});
        }
    }

    for (Batch& b : pool.packets) {
        for (size_t i = 0; i < b.entries.size();) {
            if (!(now >= b.entries[i].release_at)) {
                ++i;
                continue;
            }
            Pending e = b.entries[i];
            // Swap removal: i stays put so that the entry moved in from the back is tested next.
            b.entries[i] = b.entries.back();
            b.entries.pop_back();
            const float a = now - e.release_at;
            Drop dr = e.drop;
            // Catches up on the time since the due moment, so drops due between two frames do not
            // start in one sheet.
            dr.position += dr.velocity * a;
            const int32_t cx = cell_of(dr.position.x), cz = cell_of(dr.position.z);
            if (cx != dr.cell_x || cz != dr.cell_z) {
                dr.cell_x = cx;
                dr.cell_z = cz;
                dr.ground_y = heights.ground_y(dr.position.x, dr.position.z, c.y + k.top, ray);
            }
            // A drop that reached the ground during the catch-up vanishes without leaving a
            // patter.
            if (dr.position.y > dr.ground_y) {
                dr.age = a;
                pool.drops.push_back(dr);
            }
        }
    }
    std::erase_if(pool.packets, [](const Batch& b) { return b.entries.empty(); });

    std::vector<Patter> fresh;
    // Compacts in place: kept never passes i, so no unread drop is overwritten and the order is
    // preserved.
    size_t kept = 0;
    for (size_t i = 0; i < pool.drops.size(); ++i) {
        Drop dr = pool.drops[i];
        dr.position += dr.velocity * dt;
        dr.age += dt;
        const int32_t cx = cell_of(dr.position.x), cz = cell_of(dr.position.z);
        if (cx != dr.cell_x || cz != dr.cell_z) {
            dr.cell_x = cx;
            dr.cell_z = cz;
            dr.ground_y = heights.ground_y(dr.position.x, dr.position.z, c.y + k.top, ray);
        }
        if (dr.position.y > dr.ground_y)
            pool.drops[kept++] = dr;
        else
            fresh.push_back(Patter{{dr.position.x, dr.ground_y + 0.02f, dr.position.z}, 0.0f, 0});
    }
    pool.drops.resize(kept);
    for (Patter& p : fresh) {
        // Each landing uses one random draw, even when the patter list is full. 0.6 gives variant
        // 2, and the mask folds a draw of exactly 1 back to 0.
        p.variant = uint8_t(uint32_t(std::trunc(std::clamp(uniform(rng) * 4.0f, 0.0f, 255.0f))) & 3u);
        if (pool.patters.size() < kMaxPatters) pool.patters.push_back(p);
    }
    for (Patter& p : pool.patters) p.age += dt;
    std::erase_if(pool.patters, [](const Patter& p) { return p.age >= kPatterLife; });
}

void push_streaks(const std::vector<Drop>& drops, const glm::quat& tilt, glm::vec3 eye, std::vector<Vertex>& out) {
    const size_t n = std::min(drops.size(), kMaxDrawnDrops);
    const glm::vec4 white(1.0f);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = drops[i].position;
        const glm::vec3 d = normalized_or(drops[i].velocity, {0, -1, 0});
        const glm::vec3 v = normalized_or(eye - p, {1, 0, 0});
        // Perpendicular to both the motion and the line of sight, so the thin triangle turns its
        // width to the eye.
        const glm::vec3 side = normalized_or(glm::cross(d, v), {1, 0, 0}) * 0.05f;
        out.push_back({p - side, {0, 1}, white});
        out.push_back({p + side, {1, 1}, white});
        out.push_back({p + tilt * (-2.0f * d), {0.5f, 0}, white});
    }
}

void push_patters(const std::vector<Patter>& patters, glm::vec3 right, glm::vec3 up, std::vector<Vertex>& out) {
    const size_t n = std::min(patters.size(), kMaxPatters);
    const glm::vec4 white(1.0f);
    for (size_t i = 0; i < n; ++i) {
        const Patter& p = patters[i];
        // Four frames of 1/16 s each: age 0.1 shows frame 1, and from 0.1875 s on the last frame
        // holds. The frame picks the texture column and the variant picks the row.
        const float f = std::min(std::trunc(4.0f * std::clamp(4.0f * p.age, 0.0f, 1.0f)), 3.0f);
        const float r = float(p.variant);
        out.push_back({p.position - right / 12.0f, {0.25f * f, 0.25f * r + 0.25f}, white});
        out.push_back({p.position + up / 6.0f, {0.25f * f + 0.125f, 0.25f * r + 0.043f}, white});
        out.push_back({p.position + right / 12.0f, {0.25f * f + 0.25f, 0.25f * r + 0.25f}, white});
    }
}

void push_flake(const FlakeCamera& cam, glm::vec3 position, float alpha, std::vector<Vertex>& out) {
    const glm::vec3 d = position - cam.eye;
    const float z = glm::dot(cam.forward, d);
    if (!(z > 0.0f)) return;
    // Scaling by depth cancels the perspective shrink, leaving the last factor to set the apparent
    // size: 14 close up, 7 at distance 25, and 1 from about 46 outward.
    const float h = z * cam.k * std::max(14.0f * std::clamp(1.0f - 0.02f * glm::length(d), 0.0f, 1.0f), 1.0f);
    const glm::vec4 colour(1.0f, 1.0f, 1.0f, alpha);
    const glm::vec3 r = cam.right * h, u = cam.up * h;
    // Corners are relative to the eye, unlike those of push_streaks and push_patters, which keep
    // the space of the input positions.
    out.push_back({d - r - u, {0, 1}, colour});
    out.push_back({d + r - u, {1, 1}, colour});
    out.push_back({d + r + u, {1, 0}, colour});
    out.push_back({d - r + u, {0, 0}, colour});
}

void push_flakes(const FlakeCamera& cam, const Pool& snow, std::vector<Vertex>& out) {
    const size_t drops = std::min(snow.drops.size(), kMaxDrawnDrops);
    // Snow fades in over its first second; the patters below fade out over a quarter second.
    for (size_t i = 0; i < drops; ++i) push_flake(cam, snow.drops[i].position, std::clamp(snow.drops[i].age, 0.0f, 1.0f), out);
    const size_t patters = std::min(snow.patters.size(), kMaxPatters);
    for (size_t i = 0; i < patters; ++i)
        push_flake(cam, snow.patters[i].position, 1.0f - std::clamp(4.0f * snow.patters[i].age, 0.0f, 1.0f), out);
}

std::string census(const std::vector<Drop>& drops, glm::vec3 camera, glm::vec3 heading, float speed, uint32_t frames) {
    if (drops.empty()) return {};
    size_t near = 0, ahead = 0, behind = 0;
    double along = 0;
    for (const Drop& d : drops) {
        const glm::vec3 o = d.position - camera;
        if (glm::dot(o, o) <= 15.0f * 15.0f) ++near;
        // Signed distance along the heading, in yards only if heading has unit length.
        const float a = o.x * heading.x + o.z * heading.z;
        along += a;
        if (std::fabs(o.y) <= 3.0f) {
            if (a > 0.0f)
                ++ahead;
            else if (a < 0.0f)
                ++behind;
        }
    }
    return fmt::format("{} live, eye-band fwd {} / bwd {}, near({:.0f} yd) {}, centroid {:+.1f} yd along heading "
                       "(moving {:.1f} yd/s, {} fps)",
                       drops.size(), ahead, behind, 15.0, near, along / double(drops.size()), speed, frames);
}

std::string profile(const std::vector<Drop>& drops, glm::vec3 camera, bool snow) {
    if (drops.empty()) return {};
    float ceiling = -std::numeric_limits<float>::infinity();
    for (const Drop& d : drops) ceiling = std::max(ceiling, d.position.y - camera.y);
    // Without a finite height there is no ceiling to measure the bins from.
    if (!std::isfinite(ceiling)) return {};
    float bins[10] = {};
    float eye = 0;
    for (const Drop& d : drops) {
        const float dy = d.position.y - camera.y;
        // The same weight push_flakes uses as alpha, so a freshly released flake barely counts.
        const float w = snow ? std::clamp(d.age, 0.0f, 1.0f) : 1.0f;
        const float b = std::trunc((ceiling - dy) / 2.0f);
        // Bins are 2 yards deep, so a drop 5 yards below the ceiling lands in bin 2. The range
        // test precedes the cast, so NaN and drops 20 yards or more below are left out.
        if (b >= 0.0f && b <= 9.0f) bins[int(b)] += w;
        if (std::fabs(dy) <= 3.0f) eye += w;
    }
    std::string text = fmt::format("ceiling {:+.1f} yd; \u03b1-weighted flakes/yd in {:.0f}-yd steps below it:", ceiling, 2.0);
    // Halved because a bin spans 2 yards; the eye band spans 6, hence the division by 6 below.
    for (float b : bins) text += fmt::format(" {:.0f}", b * 0.5f);
    text += fmt::format("; eye-band plateau {:.0f}/yd", eye / 6.0f);
    return text;
}

}  // namespace quarnel_world::weather::precip

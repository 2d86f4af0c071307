// What the ECS benchmark's files share: the number of entities, the components every row spawns, and
// the heap counter the memory rows read (ecs_bench.cpp replaces operator new to feed it).
#pragma once

#include <atomic>

namespace ecs_bench {

inline constexpr int kEntities = 100'000;

struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 1, y = 0, z = 0;
};
struct Frozen {};
struct Health {
    float v = 100;
};

// While `counting` is set, every allocation adds its usable size to `heap` and every free takes it off.
inline std::atomic<bool> counting{false};
inline std::atomic<long long> heap{0};

}  // namespace ecs_bench

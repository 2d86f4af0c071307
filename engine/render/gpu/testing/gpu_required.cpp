/*
 * Asks for a GPU device when the project switch or CI is set.
 */
#include "engine/render/gpu/testing/gpu_required.hpp"

#include "engine/core/switches.hpp"

namespace engine::gpu::testing {

bool gpu_required() { return engine::switches::require_gpu.flag() || env::flag("CI"); }

}  // namespace engine::gpu::testing

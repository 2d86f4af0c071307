// The render thread's service class: interactive normally, default while a shader-compile burst
// runs. This platform has no thread service classes, so the record per thread and one log line
// per change are the whole effect.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/plugin.hpp"

namespace quarnel_world::thread_qos {

enum class QosClass : uint32_t { UserInteractive = 0x21, UserInitiated = 0x19, Default = 0x15 };
std::string_view class_name(QosClass c);

extern std::atomic<bool> COMPILE_BURST;

// One pass on the calling thread: returns the class applied when it changed, none when the thread
// already held the desired class.
std::optional<QosClass> promote_render_thread();
// Forgets the calling thread's record (tests).
void reset_thread_record();

struct ThreadQosPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::thread_qos::ThreadQosPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::thread_qos

// Render pipelines: a linked GL program plus the fixed-function state of a draw, created through a
// cache keyed by the shader sources, their definitions and the state. A queued pipeline is compiled
// when the cache is processed (once per frame, in the render prepare step); until then, and for
// good when its shaders fail to build, it draws nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/gpu/types.hpp"

namespace engine::gpu {

class Device;

// A GLSL 4.50 source by asset path ("embedded://engine/render/shaders/fullscreen_vertex.glsl").
struct ShaderRef {
    std::string path;
    auto operator<=>(const ShaderRef&) const = default;
};

// Where binding `binding` of bind group `group` goes among the GL binding points (uniform and
// storage block bindings, texture/sampler units). A texture and the sampler it is read with share
// one unit. Bindings without an entry keep their own number.
struct BindingRemap {
    uint32_t group = 0, binding = 0, gl = 0;
    auto operator<=>(const BindingRemap&) const = default;
};

enum class Topology : uint8_t { Tris, Lines, LineStrip };
enum class Cull : uint8_t { None, Front, Back };

struct PipelineDesc {
    std::string label;
    ShaderRef vs, fs;  // fs may be empty (depth-only)
    // An entry point becomes the definition ENTRY_<name>, so one file can hold several.
    std::string vs_entry, fs_entry;
    std::vector<std::string> defs;  // "NAME" or "NAME=VALUE"
    std::vector<VertexLayout> vertex;
    Topology topo = Topology::Tris;
    Cull cull = Cull::Back;
    std::optional<DepthState> depth;
    uint32_t samples = 1;
    std::vector<ColorTarget> targets;
    std::vector<BindingRemap> bindings;
};

// The cache key: everything but the label.
std::string pipeline_key(const PipelineDesc& d);

using PipelineId = uint32_t;
enum class PipelineState : uint8_t { Queued, Ready, Failed };

struct Pipeline {
    PipelineDesc desc;
    uint32_t program = 0, vao = 0;  // GL names, owned
    Pipeline() = default;
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    ~Pipeline();
    // The GL binding point of (group, binding).
    uint32_t gl_binding(uint32_t group, uint32_t binding) const;
};

class PipelineCache {
public:
    // Returns the source text of a shader path, or none when there is no such shader.
    using SourceResolver = std::function<std::optional<std::string>(std::string_view path)>;

    PipelineCache(Device& device, SourceResolver sources);
    ~PipelineCache();
    PipelineCache(const PipelineCache&) = delete;
    PipelineCache& operator=(const PipelineCache&) = delete;

    // The id of the pipeline for this description; the same key gives the same id.
    PipelineId queue(PipelineDesc desc);
    // Builds every queued pipeline; returns how many were built (ready or failed).
    size_t process();

    const Pipeline* get(PipelineId id) const;  // null unless ready
    PipelineState state(PipelineId id) const;
    // The description a pipeline was queued with (null for an unknown id).
    const PipelineDesc* desc(PipelineId id) const { return id < entries_.size() ? &entries_[id].desc : nullptr; }
    // The build log of a failed pipeline ("" otherwise).
    const std::string& error(PipelineId id) const;
    size_t size() const { return entries_.size(); }
    // How many are no longer queued.
    size_t settled() const;
    // One line for a warm-up watch: "label (vs | fs [defs]): ready", "…: queued", "…: failed: first
    // line of the log".
    std::string describe(PipelineId id) const;

private:
    struct Entry {
        PipelineDesc desc;
        PipelineState state = PipelineState::Queued;
        std::string error;
        std::unique_ptr<Pipeline> pipeline;
    };
    void build(Entry& e);

    Device* device_;
    SourceResolver sources_;
    std::vector<Entry> entries_;
    std::map<std::string, PipelineId> by_key_;
};

// Pipelines specialised by a key: the description is made from the key once, on first use.
template <class K>
class Specialized {
public:
    PipelineId get(PipelineCache& cache, const K& key, const std::function<PipelineDesc(const K&)>& make) {
        auto it = ids_.find(key);
        if (it != ids_.end()) return it->second;
        PipelineId id = cache.queue(make(key));
        ids_.emplace(key, id);
        return id;
    }
    size_t size() const { return ids_.size(); }

private:
    std::map<K, PipelineId> ids_;
};

}  // namespace engine::gpu

/*
 * Builds GL programs and vertex arrays from pipeline descriptions, once per distinct key. Queueing
 * only stores the description and returns its index as the id; the GL work waits until process()
 * walks the entries, composes the shader text, compiles, links and fills the vertex array. An
 * entry leaves Queued once, for Ready or Failed, and is not built again. Entries are not removed,
 * so ids stay valid as long as the cache. Building needs a current GL context on the calling
 * thread.
 */
#include "engine/render/gpu/pipeline.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/render/gpu/gl_impl.hpp"

namespace engine::gpu {

namespace {

// "#version 450 core", the stage, the entry and the definitions, then the source from its line 1.
// The source's own #version line (if any) is blanked so that line numbers in logs stay true.
std::string compose(std::string_view source, const char* stage, const std::string& entry, const std::vector<std::string>& defs) {
    // GLSL wants #version before anything but blanks and comments, so the definitions can't simply
    // go on top of a source that has its own.
    std::string out = "#version 450 core\n";
    out += fmt::format("#define {}\n", stage);
    if (!entry.empty()) out += fmt::format("#define ENTRY_{}\n", entry);
    for (const auto& d : defs) {
        auto eq = d.find('=');
        // Splits at the first '=' only: "N=a=b" becomes "#define N a=b".
        if (eq == std::string::npos) out += fmt::format("#define {}\n", d);
        else out += fmt::format("#define {} {}\n", d.substr(0, eq), d.substr(eq + 1));
    }
    out += "#line 1\n";
    size_t start = source.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && source.substr(start, 8) == "#version") {
        size_t eol = source.find('\n', start);
        out.append(source.substr(0, start));
        source = eol == std::string_view::npos ? std::string_view{} : source.substr(eol);
    }
    out.append(source);
    return out;
}

// The length GL reports counts the terminating NUL and is 0 when there is no log. The buffer holds
// at least one char, and the loop then strips the NUL and trailing newlines, so no log comes back
// as "".
std::string shader_log(GLuint s) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    std::string log(size_t(std::max(n, 1)), '\0');
    glGetShaderInfoLog(s, n, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string program_log(GLuint p) {
    GLint n = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::string log(size_t(std::max(n, 1)), '\0');
    glGetProgramInfoLog(p, n, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

void attr_format(GLuint vao, const VertexAttr& a) {
    GLuint loc = a.location;
    switch (a.fmt) {
        case VertexAttr::F32: glVertexArrayAttribFormat(vao, loc, 1, GL_FLOAT, GL_FALSE, a.offset); break;
        case VertexAttr::F32x2: glVertexArrayAttribFormat(vao, loc, 2, GL_FLOAT, GL_FALSE, a.offset); break;
        case VertexAttr::F32x3: glVertexArrayAttribFormat(vao, loc, 3, GL_FLOAT, GL_FALSE, a.offset); break;
        case VertexAttr::F32x4: glVertexArrayAttribFormat(vao, loc, 4, GL_FLOAT, GL_FALSE, a.offset); break;
        case VertexAttr::U32: glVertexArrayAttribIFormat(vao, loc, 1, GL_UNSIGNED_INT, a.offset); break;
        case VertexAttr::U32x2: glVertexArrayAttribIFormat(vao, loc, 2, GL_UNSIGNED_INT, a.offset); break;
        case VertexAttr::U32x4: glVertexArrayAttribIFormat(vao, loc, 4, GL_UNSIGNED_INT, a.offset); break;
        case VertexAttr::U16x4: glVertexArrayAttribIFormat(vao, loc, 4, GL_UNSIGNED_SHORT, a.offset); break;
        case VertexAttr::U8x4: glVertexArrayAttribIFormat(vao, loc, 4, GL_UNSIGNED_BYTE, a.offset); break;
        case VertexAttr::Unorm8x4: glVertexArrayAttribFormat(vao, loc, 4, GL_UNSIGNED_BYTE, GL_TRUE, a.offset); break;
        case VertexAttr::Unorm16x2: glVertexArrayAttribFormat(vao, loc, 2, GL_UNSIGNED_SHORT, GL_TRUE, a.offset); break;
    }
}

}  // namespace

// Any field added to PipelineDesc that changes the built pipeline or its draw state must be added
// here too, or two different descriptions would share one id. Order counts: the definitions A, B
// and B, A give two keys. With the default topology, culling and sample count the middle part
// reads "|t0c2s1".
std::string pipeline_key(const PipelineDesc& d) {
    std::string k = fmt::format("{}|{}|{}|{}|", d.vs.path, d.vs_entry, d.fs.path, d.fs_entry);
    for (const auto& def : d.defs) k += fmt::format("{};", def);
    k += "|v";
    for (const auto& l : d.vertex) {
        k += fmt::format("{}{}:", l.stride, l.per_instance ? "i" : "");
        for (const auto& a : l.attrs) k += fmt::format("{}.{}.{},", a.location, int(a.fmt), a.offset);
    }
    k += fmt::format("|t{}c{}s{}", int(d.topo), int(d.cull), d.samples);
    if (d.depth)
        k += fmt::format("|d{}.{}.{}.{}.{}.{}", int(d.depth->fmt), d.depth->write, int(d.depth->cmp), d.depth->bias, d.depth->slope,
                         d.depth->clamp);
    for (const auto& t : d.targets) {
        k += fmt::format("|c{}.{}", int(t.fmt), int(t.write_mask));
        if (t.blend)
            k += fmt::format(".{}{}{}{}{}{}", int(t.blend->color.src), int(t.blend->color.dst), int(t.blend->color.op),
                             int(t.blend->alpha.src), int(t.blend->alpha.dst), int(t.blend->alpha.op));
    }
    k += "|b";
    for (const auto& b : d.bindings) k += fmt::format("{}.{}>{},", b.group, b.binding, b.gl);
    return k;
}

// Either name may still be 0: a pipeline dropped by a failed build has no vertex array yet.
Pipeline::~Pipeline() {
    if (!gl_current()) return;
    if (program) glDeleteProgram(program);
    if (vao) glDeleteVertexArrays(1, &vao);
}

// The first matching entry wins. Without one the group is ignored, so binding 3 of group 0 and
// binding 3 of group 1 both land on GL binding 3 unless one is remapped.
uint32_t Pipeline::gl_binding(uint32_t group, uint32_t binding) const {
    for (const auto& b : desc.bindings)
        if (b.group == group && b.binding == binding) return b.gl;
    return binding;
}

PipelineCache::PipelineCache(Device& device, SourceResolver sources) : device_(&device), sources_(std::move(sources)) {}
PipelineCache::~PipelineCache() = default;

// The key is taken before desc is moved into the entry. On a repeated key the new description is
// discarded, so the label of the first caller stays.
PipelineId PipelineCache::queue(PipelineDesc desc) {
    std::string key = pipeline_key(desc);
    auto it = by_key_.find(key);
    if (it != by_key_.end()) return it->second;
    auto id = PipelineId(entries_.size());
    entries_.push_back(Entry{std::move(desc), PipelineState::Queued, {}, nullptr});
    by_key_.emplace(std::move(key), id);
    return id;
}

// The source resolver runs inside this loop and must not queue on the same cache: growing entries_
// would invalidate the reference being built.
size_t PipelineCache::process() {
    size_t n = 0;
    for (auto& e : entries_) {
        if (e.state != PipelineState::Queued) continue;
        build(e);
        ++n;
    }
    return n;
}

void PipelineCache::build(Entry& e) {
    (void)device_;
    const PipelineDesc& d = e.desc;
    // Returning through this leaves e.pipeline null; the local Pipeline then goes out of scope and
    // its destructor deletes the program.
    auto failed = [&](std::string why) {
        e.state = PipelineState::Failed;
        e.error = std::move(why);
    };
    struct Stage {
        const ShaderRef* ref;
        const std::string* entry;
        GLenum kind;
        const char* define;
        const char* name;
    };
    std::vector<Stage> stages{{&d.vs, &d.vs_entry, GL_VERTEX_SHADER, "VERTEX", "vertex"}};
    // With an empty fragment path the program is linked from the vertex stage alone.
    if (!d.fs.path.empty()) stages.push_back({&d.fs, &d.fs_entry, GL_FRAGMENT_SHADER, "FRAGMENT", "fragment"});

    auto pipeline = std::make_unique<Pipeline>();
    pipeline->desc = d;
    pipeline->program = glCreateProgram();
    std::vector<GLuint> shaders;
    auto drop_shaders = [&] {
        for (GLuint s : shaders) glDeleteShader(s);
    };
    for (const Stage& st : stages) {
        // Calling an empty std::function would throw, so a cache without a resolver reports each
        // source as not found.
        auto src = sources_ ? sources_(st.ref->path) : std::nullopt;
        if (!src) {
            drop_shaders();
            return failed(fmt::format("no shader source at \"{}\"", st.ref->path));
        }
        std::string text = compose(*src, st.define, *st.entry, d.defs);
        GLuint s = glCreateShader(st.kind);
        shaders.push_back(s);
        const char* p = text.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // The log has to be read before the shader is deleted.
            std::string log = shader_log(s);
            drop_shaders();
            return failed(fmt::format("{} ({}): {}", st.ref->path, st.name, log));
        }
        glAttachShader(pipeline->program, s);
    }
    glLinkProgram(pipeline->program);
    GLint linked = 0;
    glGetProgramiv(pipeline->program, GL_LINK_STATUS, &linked);
    // A shader that is still attached is only marked for deletion, so detaching first lets
    // drop_shaders free it now instead of with the program.
    for (GLuint s : shaders) glDetachShader(pipeline->program, s);
    drop_shaders();
    if (!linked) return failed(fmt::format("link: {}", program_log(pipeline->program)));
    // GL guarantees room for labels of at least 255 characters; a longer one than the driver
    // allows is an error, hence the cut.
    if (!d.label.empty() && epoxy_has_gl_extension("GL_KHR_debug"))
        glObjectLabel(GL_PROGRAM, pipeline->program, GLsizei(std::min<size_t>(d.label.size(), 255)), d.label.data());

    glCreateVertexArrays(1, &pipeline->vao);
    // The index of a layout is its vertex buffer slot. Its stride is not stored here, since GL
    // takes the stride when a buffer is bound to the slot. Divisor 1 advances the attributes once
    // per instance, 0 once per vertex.
    for (size_t i = 0; i < d.vertex.size(); ++i) {
        const VertexLayout& l = d.vertex[i];
        for (const VertexAttr& a : l.attrs) {
            glEnableVertexArrayAttrib(pipeline->vao, a.location);
            attr_format(pipeline->vao, a);
            glVertexArrayAttribBinding(pipeline->vao, a.location, GLuint(i));
        }
        glVertexArrayBindingDivisor(pipeline->vao, GLuint(i), l.per_instance ? 1 : 0);
    }
    e.pipeline = std::move(pipeline);
    e.state = PipelineState::Ready;
}

// The pointer survives later queue() calls, because entries own their pipelines through unique_ptr
// and only the pointers move when entries_ grows.
const Pipeline* PipelineCache::get(PipelineId id) const {
    if (id >= entries_.size() || entries_[id].state != PipelineState::Ready) return nullptr;
    return entries_[id].pipeline.get();
}

// An unknown id reads as Failed, so code waiting for a pipeline to leave Queued does not wait on
// it.
PipelineState PipelineCache::state(PipelineId id) const {
    return id < entries_.size() ? entries_[id].state : PipelineState::Failed;
}

// The statics give the returned reference something lasting to refer to. A reference to an entry's
// own text holds only until queue() adds another entry.
const std::string& PipelineCache::error(PipelineId id) const {
    static const std::string none;
    static const std::string unknown = "no such pipeline";
    if (id >= entries_.size()) return unknown;
    return entries_[id].error.empty() ? none : entries_[id].error;
}

// Failed entries count as well: one ready, one failed and one queued give 2.
size_t PipelineCache::settled() const {
    size_t n = 0;
    for (const auto& e : entries_) n += e.state != PipelineState::Queued;
    return n;
}

std::string PipelineCache::describe(PipelineId id) const {
    if (id >= entries_.size()) return fmt::format("pipeline {}: unknown", id);
    const Entry& e = entries_[id];
    std::string name = e.desc.label.empty() ? fmt::format("pipeline {}", id) : e.desc.label;
    std::string shaders = e.desc.vs.path;
    if (!e.desc.vs_entry.empty()) shaders += "#" + e.desc.vs_entry;
    if (!e.desc.fs.path.empty()) {
        shaders += " | " + e.desc.fs.path;
        if (!e.desc.fs_entry.empty()) shaders += "#" + e.desc.fs_entry;
    }
    if (!e.desc.defs.empty()) shaders += fmt::format(" [{}]", fmt::join(e.desc.defs, " "));
    switch (e.state) {
        case PipelineState::Queued: return fmt::format("{} ({}): queued", name, shaders);
        case PipelineState::Ready: return fmt::format("{} ({}): ready", name, shaders);
        case PipelineState::Failed: {
            // For a log of one line find() returns npos, and substr then keeps the whole text.
            std::string first = e.error.substr(0, e.error.find('\n'));
            return fmt::format("{} ({}): failed: {}", name, shaders, first);
        }
    }
    return name;
}

}  // namespace engine::gpu

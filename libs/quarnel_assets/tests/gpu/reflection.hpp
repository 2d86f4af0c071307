// Reading a linked world-material program back from the driver: its pipeline by label, and the
// offsets the driver gave the shared light block's members.
#pragma once

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <string>

#include "material_scene.hpp"

namespace material_scene {

// The ready pipeline labelled `label`; every queued world pipeline must have built.
inline const engine::gpu::Pipeline* ready_pipeline(Scene& s, std::string_view label) {
    auto* cache = s.app.render_app()->world().res<engine::gpu::PipelineCache>();
    if (!cache) return nullptr;
    const engine::gpu::Pipeline* found = nullptr;
    for (engine::gpu::PipelineId id = 0; id < cache->size(); ++id) {
        EXPECT_NE(cache->state(id), engine::gpu::PipelineState::Failed) << cache->describe(id) << "\n" << cache->error(id);
        if (const auto* p = cache->get(id); p && p->desc.label == label) found = p;
    }
    return found;
}

inline int64_t member_offset(uint32_t program, const std::string& name) {
    GLuint index = glGetProgramResourceIndex(program, GL_BUFFER_VARIABLE, name.c_str());
    if (index == GL_INVALID_INDEX) return -1;
    const GLenum prop = GL_OFFSET;
    GLint offset = -1;
    glGetProgramResourceiv(program, GL_BUFFER_VARIABLE, index, 1, &prop, 1, nullptr, &offset);
    return offset;
}

// Each region's first member sits at the region's byte offset; the prefix rows at 16 bytes each.
// Members a program does not use may be optimised out (offset −1) and are not judged.
inline void expect_light_block(const engine::gpu::Pipeline& p) {
    int judged = 0;
    auto check = [&](const std::string& name, int64_t want) {
        int64_t got = member_offset(p.program, "GameLight." + name);
        if (got < 0) got = member_offset(p.program, "GameLight." + name + "[0]");
        if (got < 0) return;
        ++judged;
        EXPECT_EQ(got, want) << name;
    };
    check("light_ambient", 0);
    check("light_sun", 32);
    check("light_spec", 48);
    check("fog_color", 64);
    check("fog_params", 80);
    check("water", 13 * 16);
    check("point_count", 20 * 16);
    for (const auto& r : mat::kLightRegions) check(std::string(r.name), int64_t(r.offset));
    EXPECT_GE(judged, 5) << "too few members reflected to judge the layout";
}

}  // namespace material_scene

/*
 * Gathers a render submesh's small draw fields into one comparable value that can be kept apart
 * from its geometry.
 */
#include "quarnel_assets/model/submesh.hpp"

namespace quarnel_assets::model {

// Copies field by field, so a field added to RenderFlags keeps its default until it is also
// assigned here.
RenderFlags render_flags_of(const RenderSubmesh& s) {
    RenderFlags f;
    f.two_sided = s.two_sided;
    f.interior = s.interior;
    f.unlit = s.unlit;
    f.texture_type_14 = s.texture_type_14;
    f.window = s.window;
    f.additive = s.additive;
    f.no_depth_write = s.no_depth_write;
    f.no_depth_test = s.no_depth_test;
    f.non_separable_billboard = s.non_separable_billboard;
    f.env_mapped = s.env_mapped;
    f.wmo_batch_class = s.wmo_batch_class;
    f.character_texture_slot = s.character_texture_slot;
    f.blend_mode = s.blend_mode;
    f.fog_policy = s.fog_policy;
    f.section_id = s.section_id;
    return f;
}

}  // namespace quarnel_assets::model

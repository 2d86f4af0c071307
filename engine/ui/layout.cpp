#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/clip.hpp"
#include "engine/ui/text_backend.hpp"

namespace engine::ui_layout_detail {

using Len = std::optional<float>;

float sane_scale(float s) { return std::isfinite(s) && s > 0 ? s : 1.0f; }

// One node's box as the flow placed it, before rounding, in physical pixels.
struct Placed {
    glm::vec2 pos{0.0f}, size{0.0f};
    BorderRect border, padding;
    bool displayed = true;
};

class Solver {
public:
    Solver(World& w, const UiViewport& vp) : w_(w), vp_(vp), s_(vp.scale_factor) {
        if (const auto* b = w.res<UiTextBackend>()) text_ = b->backend.get();
        images_ = w.res<Assets<Image>>();
    }

    void root(Entity e) {
        const Node& n = *w_.get<Node>(e);
        if (n.display == Display::None) return hide(e);
        glm::vec2 area = vp_.size;
        if (n.position == PositionType::Absolute) return absolute(e, glm::vec2(0.0f), area, glm::vec2(0.0f));
        BorderRect m = rect(n.margin, area.x);
        Len fw = n.width.kind == Val::Auto ? Len(std::max(area.x - m.left - m.right, 0.0f)) : Len();
        Len fh = n.height.kind == Val::Auto ? Len(std::max(area.y - m.top - m.bottom, 0.0f)) : Len();
        glm::vec2 size = measure(e, area.x, area.y, area.x - m.left - m.right, fw, fh);
        glm::vec2 pos(m.left, m.top);
        pos += relative_offset(n, area);
        place(e, pos, size, area.x);
    }

    const std::unordered_map<Entity, Placed>& placed() const { return placed_; }

private:
    // A length that does not come out finite counts as automatic.
    Len resolve(Val v, Len basis) const {
        float r = NAN;
        switch (v.kind) {
            case Val::Px: r = v.v * s_; break;
            case Val::Percent: r = basis ? *basis * v.v / 100.0f : NAN; break;
            case Val::Vw: r = vp_.size.x * v.v / 100.0f; break;
            case Val::Vh: r = vp_.size.y * v.v / 100.0f; break;
            case Val::Auto: break;
        }
        return std::isfinite(r) ? Len(r) : Len();
    }
    BorderRect rect(const UiRect& r, Len basis) const {
        return {resolve(r.left, basis).value_or(0), resolve(r.right, basis).value_or(0), resolve(r.top, basis).value_or(0),
                resolve(r.bottom, basis).value_or(0)};
    }
    glm::vec2 relative_offset(const Node& n, glm::vec2 basis) const {
        glm::vec2 off(0.0f);
        if (Len l = resolve(n.left, basis.x)) off.x = *l;
        else if (Len r = resolve(n.right, basis.x)) off.x = -*r;
        if (Len t = resolve(n.top, basis.y)) off.y = *t;
        else if (Len b = resolve(n.bottom, basis.y)) off.y = -*b;
        return off;
    }

    // Node children in child order (display none included; callers skip them).
    std::vector<Entity> kids(Entity e) const {
        std::vector<Entity> out;
        if (const Children* c = w_.get<Children>(e))
            for (Entity k : *c)
                if (w_.has<Node>(k)) out.push_back(k);
        return out;
    }
    bool in_flow(Entity k) const {
        const Node& n = *w_.get<Node>(k);
        return n.display != Display::None && n.position == PositionType::Relative;
    }

    // The source size of an automatic image node, in physical pixels; none when it has no size yet.
    std::optional<glm::vec2> image_size(Entity e) const {
        const ImageNode* img = w_.get<ImageNode>(e);
        if (!img || img->mode.kind != ImageMode::Auto) return std::nullopt;
        glm::vec2 texels(0.0f);
        if (img->rect) texels = glm::abs(img->rect->size());
        else if (const Image* im = images_ ? images_->get(img->image) : nullptr) texels = glm::vec2(im->size());
        if (texels.x <= 0 || texels.y <= 0) return std::nullopt;
        return texels * s_;
    }

    glm::vec2 text_size(Entity e, Len max_width) {
        const Text* t = w_.get<Text>(e);
        if (!t || !text_) return glm::vec2(0.0f);
        static const TextFont default_font;
        static const TextLayout default_layout;
        const TextFont* f = w_.get<TextFont>(e);
        const TextLayout* l = w_.get<TextLayout>(e);
        if (max_width) max_width = std::max(*max_width, 0.0f);
        glm::vec2 r = text_->measure(*t, f ? *f : default_font, l ? *l : default_layout, s_, max_width);
        return glm::vec2(std::isfinite(r.x) ? std::max(r.x, 0.0f) : 0.0f, std::isfinite(r.y) ? std::max(r.y, 0.0f) : 0.0f);
    }

    // The content size when the node's own width or height is automatic. cw/ch: the definite
    // content sizes; limit: the widest the content may be.
    glm::vec2 content(Entity e, const Node& n, Len cw, Len ch, Len limit) {
        std::vector<Entity> ks = kids(e);
        if (ks.empty()) {
            if (w_.has<Text>(e)) {
                glm::vec2 t = text_size(e, cw ? cw : limit);
                return {cw.value_or(t.x), ch.value_or(t.y)};
            }
            if (auto img = image_size(e)) {
                if (cw && !ch) return {*cw, *cw * img->y / img->x};
                if (ch && !cw) return {*ch * img->x / img->y, *ch};
                return {cw.value_or(img->x), ch.value_or(img->y)};
            }
        }
        bool row = n.direction == FlexDirection::Row;
        float gap = row ? resolve(n.column_gap, cw).value_or(0) : resolve(n.row_gap, ch).value_or(0);
        float main = 0, cross = 0;
        size_t count = 0;
        for (Entity k : ks) {
            if (!in_flow(k)) continue;
            const Node& kn = *w_.get<Node>(k);
            BorderRect m = rect(kn.margin, cw);
            Len room = cw ? cw : limit;
            Len avail = room.transform([&](float r) { return r - m.left - m.right; });
            glm::vec2 ksz = measure(k, cw, ch, avail, {}, {});
            glm::vec2 outer = ksz + glm::vec2(m.left + m.right, m.top + m.bottom);
            main += row ? outer.x : outer.y;
            cross = std::max(cross, row ? outer.y : outer.x);
            ++count;
        }
        if (count > 1) main += gap * float(count - 1);
        return {cw.value_or(row ? main : cross), ch.value_or(row ? cross : main)};
    }

    // The border-box size. bw/bh: the parent's content size (percent basis); avail: the width the
    // node may take; fw/fh: sizes imposed by the parent (stretch, both insets of an absolute node).
    glm::vec2 measure(Entity e, Len bw, Len bh, Len avail, Len fw, Len fh) {
        const Node& n = *w_.get<Node>(e);
        BorderRect pad = rect(n.padding, bw), bor = rect(n.border, bw);
        float ex = pad.left + pad.right + bor.left + bor.right, ey = pad.top + pad.bottom + bor.top + bor.bottom;
        Len w = fw ? fw : resolve(n.width, bw);
        Len h = fh ? fh : resolve(n.height, bh);
        Len maxw = resolve(n.max_width, bw);
        if (w && maxw) w = std::min(*w, *maxw);
        if (w) w = std::max(*w, ex);
        if (h) h = std::max(*h, ey);
        if (w && h) return {*w, *h};
        Len limit = avail ? Len(*avail - ex) : Len();
        if (maxw) limit = std::min(limit.value_or(*maxw - ex), *maxw - ex);
        glm::vec2 c = content(e, n, w ? Len(*w - ex) : Len(), h ? Len(*h - ey) : Len(), limit);
        float rw = w ? *w : c.x + ex;
        if (!w && maxw) rw = std::max(std::min(rw, *maxw), ex);
        float rh = h ? *h : c.y + ey;
        return {rw, rh};
    }

    void absolute(Entity e, glm::vec2 pb_origin, glm::vec2 pb, glm::vec2 static_origin) {
        const Node& n = *w_.get<Node>(e);
        BorderRect m = rect(n.margin, pb.x);
        Len l = resolve(n.left, pb.x), r = resolve(n.right, pb.x), t = resolve(n.top, pb.y), b = resolve(n.bottom, pb.y);
        Len fw = n.width.kind == Val::Auto && l && r ? Len(std::max(pb.x - *l - *r - m.left - m.right, 0.0f)) : Len();
        Len fh = n.height.kind == Val::Auto && t && b ? Len(std::max(pb.y - *t - *b - m.top - m.bottom, 0.0f)) : Len();
        float avail = pb.x - m.left - m.right - l.value_or(0) - r.value_or(0);
        glm::vec2 size = measure(e, pb.x, pb.y, avail, fw, fh);
        glm::vec2 pos = static_origin + glm::vec2(m.left, m.top);
        if (l) pos.x = pb_origin.x + *l + m.left;
        else if (r) pos.x = pb_origin.x + pb.x - *r - m.right - size.x;
        if (t) pos.y = pb_origin.y + *t + m.top;
        else if (b) pos.y = pb_origin.y + pb.y - *b - m.bottom - size.y;
        place(e, pos, size, pb.x);
    }

    void place(Entity e, glm::vec2 pos, glm::vec2 size, float basis_w) {
        const Node& n = *w_.get<Node>(e);
        Placed& p = placed_[e];
        p.pos = pos;
        p.size = size;
        p.padding = rect(n.padding, basis_w);
        p.border = rect(n.border, basis_w);
        const BorderRect pad = p.padding, bor = p.border;
        glm::vec2 origin = pos + glm::vec2(bor.left + pad.left, bor.top + pad.top);
        glm::vec2 inner = glm::max(size - glm::vec2(bor.left + bor.right + pad.left + pad.right, bor.top + bor.bottom + pad.top + pad.bottom),
                                   glm::vec2(0.0f));
        bool row = n.direction == FlexDirection::Row;
        int mi = row ? 0 : 1, ci = row ? 1 : 0;

        struct Item {
            Entity e;
            glm::vec2 size;
            BorderRect m;
        };
        std::vector<Item> flow;
        std::vector<Entity> ks = kids(e);
        for (Entity k : ks) {
            const Node& kn = *w_.get<Node>(k);
            if (!in_flow(k)) continue;
            BorderRect m = rect(kn.margin, inner.x);
            Len fw, fh;
            if (n.align == AlignItems::Stretch) {
                if (row && kn.height.kind == Val::Auto) fh = std::max(inner.y - m.top - m.bottom, 0.0f);
                if (!row && kn.width.kind == Val::Auto) fw = std::max(inner.x - m.left - m.right, 0.0f);
            }
            flow.push_back({k, measure(k, inner.x, inner.y, inner.x - m.left - m.right, fw, fh), m});
        }
        float gap = row ? resolve(n.column_gap, inner.x).value_or(0) : resolve(n.row_gap, inner.y).value_or(0);
        auto main_margins = [&](const BorderRect& m) { return row ? m.left + m.right : m.top + m.bottom; };
        float total = 0;
        for (const Item& it : flow) total += it.size[mi] + main_margins(it.m);
        if (flow.size() > 1) total += gap * float(flow.size() - 1);
        float free = inner[mi] - total, cursor = 0, between = gap;
        switch (n.justify) {
            case JustifyContent::Start: break;
            case JustifyContent::Center: cursor = free / 2; break;
            case JustifyContent::End: cursor = free; break;
            case JustifyContent::SpaceBetween:
                if (flow.size() > 1 && free > 0) between += free / float(flow.size() - 1);
                break;
        }
        for (const Item& it : flow) {
            const Node& kn = *w_.get<Node>(it.e);
            float m_main = row ? it.m.left : it.m.top, m_cross = row ? it.m.top : it.m.left;
            float cross_room = inner[ci] - (row ? it.m.top + it.m.bottom : it.m.left + it.m.right);
            float c = m_cross;
            if (n.align == AlignItems::Center) c += (cross_room - it.size[ci]) / 2;
            else if (n.align == AlignItems::End) c += cross_room - it.size[ci];
            glm::vec2 at(0.0f);
            at[mi] = cursor + m_main;
            at[ci] = c;
            place(it.e, origin + at + relative_offset(kn, inner), it.size, inner.x);
            cursor += it.size[mi] + main_margins(it.m) + between;
        }
        glm::vec2 pb_origin = pos + glm::vec2(bor.left, bor.top);
        glm::vec2 pb = glm::max(size - glm::vec2(bor.left + bor.right, bor.top + bor.bottom), glm::vec2(0.0f));
        for (Entity k : ks) {
            const Node& kn = *w_.get<Node>(k);
            if (kn.display == Display::None) hide(k);
            else if (kn.position == PositionType::Absolute) absolute(k, pb_origin, pb, origin);
        }
    }

    // A node under display none and its subtree: no size, not displayed.
    void hide(Entity e) {
        Placed& p = placed_[e];
        p = Placed{};
        p.displayed = false;
        for (Entity k : kids(e)) hide(k);
    }

    World& w_;
    UiViewport vp_;
    float s_;
    TextBackend* text_ = nullptr;
    const Assets<Image>* images_ = nullptr;
    std::unordered_map<Entity, Placed> placed_;
};

// The clip of every node under a ClipChildren node: that node's box less its border (`boxes`, kept
// for the clipping nodes only), cut by the clips of the clipping nodes above it. Nodes outside any
// clipping subtree get none.
std::unordered_map<Entity, URect> clips(World& w, const std::vector<Entity>& roots,
                                        const std::unordered_map<Entity, URect>& boxes) {
    std::unordered_map<Entity, URect> out;
    if (!w.typed_store<ClipChildren>() || w.typed_store<ClipChildren>()->size() == 0) return out;
    struct Visit {
        Entity e;
        std::optional<URect> clip;  // what the node itself is cut to
    };
    std::vector<Visit> stack;
    for (Entity r : roots) stack.push_back({r, std::nullopt});
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        if (v.clip) out.emplace(v.e, *v.clip);
        std::optional<URect> below = v.clip;
        if (w.has<ClipChildren>(v.e)) {
            if (auto box = boxes.find(v.e); box != boxes.end()) {
                URect inner = box->second;
                if (below) inner = {glm::max(inner.min, below->min), glm::min(inner.max, below->max)};
                // An empty intersection still clips: everything below it is cut away.
                inner.max = glm::max(inner.max, inner.min);
                below = inner;
            }
        }
        if (const Children* kids = w.get<Children>(v.e))
            for (Entity k : *kids)
                if (w.has<Node>(k)) stack.push_back({k, below});
    }
    return out;
}

// Roots: nodes whose parent is not a node, in the node store's order.
std::vector<Entity> roots(World& w) {
    std::vector<Entity> out;
    for (auto [e, n, link] : w.query<Entity, const Node&, Opt<const ChildOf>>()) {
        (void)n;
        if (!link || !w.has<Node>(link->parent)) out.push_back(e);
    }
    return out;
}

struct StackBuilder {
    World& w;
    std::vector<Entity> out;

    int32_t z(Entity e) const {
        const ZIndex* zi = w.get<ZIndex>(e);
        return zi ? zi->v : 0;
    }
    bool displayed(Entity e) const { return w.get<Node>(e)->display != Display::None; }
    // Node children sorted by ZIndex (stable: child order among equals).
    std::vector<Entity> sorted_kids(Entity e) const {
        std::vector<Entity> ks;
        if (const Children* c = w.get<Children>(e))
            for (Entity k : *c)
                if (w.has<Node>(k) && displayed(k)) ks.push_back(k);
        std::stable_sort(ks.begin(), ks.end(), [&](Entity a, Entity b) { return z(a) < z(b); });
        return ks;
    }
    // The contexts in tree order: every displayed root and every displayed node with a GlobalZIndex.
    void collect(Entity e, std::vector<Entity>& contexts) const {
        for (Entity k : sorted_kids(e)) {
            if (w.has<GlobalZIndex>(k)) contexts.push_back(k);
            collect(k, contexts);
        }
    }
    void emit(Entity e) {
        out.push_back(e);
        for (Entity k : sorted_kids(e))
            if (!w.has<GlobalZIndex>(k)) emit(k);
    }
    std::vector<Entity> build(const std::vector<Entity>& rs) {
        std::vector<Entity> contexts;
        for (Entity r : rs) {
            if (!displayed(r)) continue;
            contexts.push_back(r);
            collect(r, contexts);
        }
        auto global = [&](Entity e) {
            const GlobalZIndex* g = w.get<GlobalZIndex>(e);
            return g ? g->v : 0;
        };
        std::stable_sort(contexts.begin(), contexts.end(), [&](Entity a, Entity b) {
            if (global(a) != global(b)) return global(a) < global(b);
            return z(a) < z(b);
        });
        for (Entity c : contexts) emit(c);
        return std::move(out);
    }
};

float round_edge(float v) { return std::round(v); }

}  // namespace engine::ui_layout_detail

namespace engine {

namespace ui_layout_detail {

// The source sizes of the automatic image nodes without a rectangle, the one thing the layout reads
// from the image store, as the last layout pass saw them (a resource of the layout alone).
struct AutoImageSizes {
    std::vector<std::pair<Entity, std::optional<glm::uvec2>>> sizes;
    bool operator==(const AutoImageSizes&) const = default;
};

AutoImageSizes auto_image_sizes(World& w) {
    AutoImageSizes out;
    const auto* images = w.res<Assets<Image>>();
    for (auto [e, img] : w.query<Entity, const ImageNode&>()) {
        if (img.mode.kind != ImageMode::Auto || img.rect) continue;
        const Image* im = images ? images->get(img.image) : nullptr;
        out.sizes.emplace_back(e, im ? std::optional<glm::uvec2>(im->size()) : std::nullopt);
    }
    return out;
}

}  // namespace ui_layout_detail

std::optional<UiViewport> ui_viewport(World& w) {
    using namespace ui_layout_detail;
    const platform::Window* window = nullptr;
    for (auto [e, win] : w.query<Entity, const platform::Window&, With<platform::PrimaryWindow>>()) {
        (void)e;
        window = &win;
    }
    UiViewport vp;
    const Camera* cam = nullptr;
    for (auto [e, c] : w.query<Entity, const Camera&, With<IsDefaultUiCamera>>()) {
        (void)e;
        if (c.active && !cam) cam = &c;
    }
    glm::vec2 target(0.0f);
    if (!cam || cam->target.kind == RenderTarget::ToWindow) {
        if (!window) return std::nullopt;
        target = glm::vec2(window->physical);
        vp.scale_factor = sane_scale(window->scale());
        vp.on_window = true;
    } else {
        const auto* images = w.res<Assets<Image>>();
        const Image* im = images ? images->get(cam->target.image) : nullptr;
        if (!im) return std::nullopt;
        target = glm::vec2(im->size());
        vp.scale_factor = sane_scale(cam->target.scale);
    }
    vp.size = target;
    if (cam && cam->viewport) {
        vp.offset = glm::vec2(cam->viewport->pos);
        vp.size = glm::min(glm::vec2(cam->viewport->size), glm::max(target - vp.offset, glm::vec2(0.0f)));
    }
    if (const UiScale* s = w.res<UiScale>()) vp.scale_factor *= sane_scale(s->v);
    if (vp.size.x <= 0 || vp.size.y <= 0) return std::nullopt;
    return vp;
}

void layout_ui(World& w, const UiViewport& viewport) {
    using namespace ui_layout_detail;
    std::vector<Entity> rs = roots(w);
    Solver solver(w, viewport);
    for (Entity r : rs) solver.root(r);
    std::vector<Entity> stack = StackBuilder{w, {}}.build(rs);
    std::unordered_map<Entity, uint32_t> index;
    for (uint32_t i = 0; i < stack.size(); ++i) index[stack[i]] = i;

    std::vector<std::pair<Entity, ComputedNode>> computed;
    std::unordered_map<Entity, URect> boxes;
    for (const auto& [e, p] : solver.placed()) {
        ComputedNode c;
        glm::vec2 lo(round_edge(p.pos.x), round_edge(p.pos.y));
        glm::vec2 hi(round_edge(p.pos.x + p.size.x), round_edge(p.pos.y + p.size.y));
        c.position = lo;
        c.size = glm::max(hi - lo, glm::vec2(0.0f));
        c.border = p.border;
        c.padding = p.padding;
        auto it = index.find(e);
        c.stack_index = it == index.end() ? 0 : it->second;
        c.inverse_scale_factor = 1.0f / viewport.scale_factor;
        c.displayed = p.displayed;
        // Only a clipping node's box is ever looked up.
        if (w.has<ClipChildren>(e))
            boxes.emplace(e, URect{c.position + glm::vec2(c.border.left, c.border.top),
                                   c.position + c.size - glm::vec2(c.border.right, c.border.bottom)});
        computed.emplace_back(e, c);
    }
    const std::unordered_map<Entity, URect> cut = clips(w, rs, boxes);
    std::vector<std::pair<Entity, ComputedNode>> fresh;
    for (auto& [e, c] : computed) {
        if (auto clip = cut.find(e); clip != cut.end()) c.clip = clip->second;
        const ComputedNode* old = w.get<ComputedNode>(e);
        if (!old) fresh.emplace_back(e, c);
        else if (*old != c) *w.get_mut<ComputedNode>(e) = c;
    }
    for (auto& [e, c] : fresh) w.insert(e, c);
    UiStack next{std::move(stack)};
    if (const UiStack* old = w.res<UiStack>(); !old || *old != next) w.insert_resource(std::move(next));
}

void ui_layout(World& w, bool removed) {
    std::optional<UiViewport> vp = ui_viewport(w);
    if (!vp) return;
    Tick since = w.last_run();
    const UiViewport* last = w.res<UiViewport>();
    bool dirty = since == 0 || removed || !last || *last != *vp;
    auto changed = [&](auto* store) { return store && store->any_changed_since(since); };
    dirty = dirty || changed(w.typed_store<Node>()) || changed(w.typed_store<ChildOf>()) || changed(w.typed_store<Children>()) ||
            changed(w.typed_store<Text>()) || changed(w.typed_store<TextFont>()) || changed(w.typed_store<TextLayout>()) ||
            changed(w.typed_store<ImageNode>()) || changed(w.typed_store<ZIndex>()) || changed(w.typed_store<GlobalZIndex>()) ||
            changed(w.typed_store<ClipChildren>());
    auto res_changed = [&](const ResourceTicks* t) { return t && t->changed > since; };
    dirty = dirty || res_changed(w.res_ticks<UiTextBackend>());
    // Many writers mark the image store (animated sky and cloud pictures every frame); the layout
    // is redone for it only when the size of an automatic image node's source changed.
    if (!dirty && !res_changed(w.res_ticks<Assets<Image>>())) return;
    ui_layout_detail::AutoImageSizes sizes = ui_layout_detail::auto_image_sizes(w);
    if (!dirty) {
        const auto* seen = w.res<ui_layout_detail::AutoImageSizes>();
        if (seen && *seen == sizes) return;
    }
    layout_ui(w, *vp);
    w.insert_resource(std::move(sizes));
    if (!last || *last != *vp) w.insert_resource(*vp);
}

}  // namespace engine

#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/clip.hpp"
#include "engine/ui/layout_memo.hpp"
#include "engine/ui/text_backend.hpp"

namespace engine::ui_layout_detail {

float sane_scale(float s) { return std::isfinite(s) && s > 0 ? s : 1.0f; }

std::optional<glm::vec2> image_texels(const ImageNode* img, const Assets<Image>* images) {
    if (!img || img->mode.kind != ImageMode::Auto) return std::nullopt;
    glm::vec2 texels(0.0f);
    if (img->rect) texels = glm::abs(img->rect->size());
    else if (const Image* im = images ? images->get(img->image) : nullptr) texels = glm::vec2(im->size());
    if (texels.x <= 0 || texels.y <= 0) return std::nullopt;
    return texels;
}

NodeInputs read_inputs(const World& w, Entity e, const Assets<Image>* images) {
    NodeInputs in;
    in.node = *w.get<Node>(e);
    if (const Text* t = w.get<Text>(e)) {
        in.has_text = true;
        in.text.reserve(t->spans.size());
        for (const TextSpan& s : t->spans) in.text.push_back(s.text);
    }
    if (const TextFont* f = w.get<TextFont>(e)) in.font = *f;
    if (const TextLayout* l = w.get<TextLayout>(e)) in.text_layout = *l;
    in.image = image_texels(w.get<ImageNode>(e), images);
    if (const Children* c = w.get<Children>(e))
        for (Entity k : *c)
            if (w.has<Node>(k)) in.kids.push_back(k);
    if (const ChildOf* link = w.get<ChildOf>(e)) in.parent = link->parent;
    if (const ZIndex* z = w.get<ZIndex>(e)) in.z = z->v;
    if (const GlobalZIndex* g = w.get<GlobalZIndex>(e)) in.global_z = g->v;
    in.clips = w.has<ClipChildren>(e);
    return in;
}

// The flow over the memo's copy of every node's values. A node whose memo still holds a size for
// the same arguments is not measured again, and one placed in the same box as before, its subtree
// unchanged since, keeps the boxes of its whole subtree; everything else is solved as from nothing,
// so a partial solve gives what a full one does.
class Solver {
public:
    Solver(World& w, const UiViewport& vp, LayoutMemo& memo) : w_(w), vp_(vp), s_(vp.scale_factor), memo_(memo) {
        if (const auto* b = w.res<UiTextBackend>()) text_ = b->backend.get();
    }

    void root(Entity e) {
        const Node& n = memo_.at(e).in.node;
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

    // The nodes this solve placed or hid, each once.
    const std::vector<Entity>& laid() const { return laid_; }
    uint64_t texts_measured() const { return texts_measured_; }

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

    const Node& node(Entity k) const { return memo_.at(k).in.node; }
    bool in_flow(Entity k) const {
        const Node& n = node(k);
        return n.display != Display::None && n.position == PositionType::Relative;
    }

    glm::vec2 text_size(Entity e, Len max_width) {
        const Text* t = w_.get<Text>(e);
        if (!t || !text_) return glm::vec2(0.0f);
        static const TextFont default_font;
        static const TextLayout default_layout;
        const NodeInputs& in = memo_.at(e).in;
        if (max_width) max_width = std::max(*max_width, 0.0f);
        ++texts_measured_;
        glm::vec2 r = text_->measure(*t, in.font ? *in.font : default_font, in.text_layout ? *in.text_layout : default_layout,
                                     s_, max_width);
        return glm::vec2(std::isfinite(r.x) ? std::max(r.x, 0.0f) : 0.0f, std::isfinite(r.y) ? std::max(r.y, 0.0f) : 0.0f);
    }

    // The content size when the node's own width or height is automatic. cw/ch: the definite
    // content sizes; limit: the widest the content may be.
    glm::vec2 content(Entity e, const Node& n, Len cw, Len ch, Len limit) {
        const NodeInputs& in = memo_.at(e).in;
        if (in.kids.empty()) {
            if (in.has_text) {
                glm::vec2 t = text_size(e, cw ? cw : limit);
                return {cw.value_or(t.x), ch.value_or(t.y)};
            }
            if (in.image) {
                const glm::vec2 img = *in.image * s_;
                if (cw && !ch) return {*cw, *cw * img.y / img.x};
                if (ch && !cw) return {*ch * img.x / img.y, *ch};
                return {cw.value_or(img.x), ch.value_or(img.y)};
            }
        }
        bool row = n.direction == FlexDirection::Row;
        float gap = row ? resolve(n.column_gap, cw).value_or(0) : resolve(n.row_gap, ch).value_or(0);
        float main = 0, cross = 0;
        size_t count = 0;
        for (Entity k : in.kids) {
            if (!in_flow(k)) continue;
            const Node& kn = node(k);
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
    // The memo answers arguments it has seen since the subtree last changed; it is kept small, as
    // a parent that keeps moving could otherwise grow it every frame.
    glm::vec2 measure(Entity e, Len bw, Len bh, Len avail, Len fw, Len fh) {
        NodeMemo& memo = memo_.at(e);
        const MeasureKey key{bw, bh, avail, fw, fh};
        for (const auto& [k, size] : memo.measures)
            if (k == key) return size;
        const glm::vec2 size = measure_anew(e, bw, bh, avail, fw, fh);
        if (memo.measures.size() >= kMeasuresKept) memo.measures.clear();
        memo.measures.emplace_back(key, size);
        return size;
    }
    glm::vec2 measure_anew(Entity e, Len bw, Len bh, Len avail, Len fw, Len fh) {
        const Node& n = node(e);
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
        const Node& n = node(e);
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
        NodeMemo& memo = memo_.at(e);
        const PlaceKey key{pos, size, basis_w};
        if (memo.laid == NodeMemo::Laid::Placed && memo.placed_by == key) return;
        memo.laid = NodeMemo::Laid::Placed;
        memo.placed_by = key;
        laid_.push_back(e);
        const Node& n = memo.in.node;
        Placed& p = memo.placed;
        p.pos = pos;
        p.size = size;
        p.padding = rect(n.padding, basis_w);
        p.border = rect(n.border, basis_w);
        p.displayed = true;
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
        const std::vector<Entity>& ks = memo.in.kids;
        for (Entity k : ks) {
            const Node& kn = node(k);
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
            const Node& kn = node(it.e);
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
            const Node& kn = node(k);
            if (kn.display == Display::None) hide(k);
            else if (kn.position == PositionType::Absolute) absolute(k, pb_origin, pb, origin);
        }
    }

    // A node under display none and its subtree: no size, not displayed. A subtree hidden before
    // and unchanged since stays as it is.
    void hide(Entity e) {
        NodeMemo& memo = memo_.at(e);
        if (memo.laid == NodeMemo::Laid::Hidden) return;
        memo.laid = NodeMemo::Laid::Hidden;
        laid_.push_back(e);
        memo.placed = Placed{};
        memo.placed.displayed = false;
        for (Entity k : memo.in.kids) hide(k);
    }

    static constexpr size_t kMeasuresKept = 8;

    World& w_;
    UiViewport vp_;
    float s_;
    LayoutMemo& memo_;
    TextBackend* text_ = nullptr;
    std::vector<Entity> laid_;
    uint64_t texts_measured_ = 0;
};

// The global stack over the memo's values (see the top of layout.hpp).
struct StackBuilder {
    const LayoutMemo& memo;
    std::vector<Entity> out;

    const NodeInputs& in(Entity e) const { return memo.at(e).in; }
    bool displayed(Entity e) const { return in(e).node.display != Display::None; }
    // Node children sorted by ZIndex (stable: child order among equals).
    std::vector<Entity> sorted_kids(Entity e) const {
        std::vector<Entity> ks;
        for (Entity k : in(e).kids)
            if (displayed(k)) ks.push_back(k);
        std::stable_sort(ks.begin(), ks.end(), [&](Entity a, Entity b) { return in(a).z < in(b).z; });
        return ks;
    }
    // The contexts in tree order: every displayed root and every displayed node with a GlobalZIndex.
    void collect(Entity e, std::vector<Entity>& contexts) const {
        for (Entity k : sorted_kids(e)) {
            if (in(k).global_z) contexts.push_back(k);
            collect(k, contexts);
        }
    }
    void emit(Entity e) {
        out.push_back(e);
        for (Entity k : sorted_kids(e))
            if (!in(k).global_z) emit(k);
    }
    std::vector<Entity> build(const std::vector<Entity>& rs) {
        std::vector<Entity> contexts;
        for (Entity r : rs) {
            if (!displayed(r)) continue;
            contexts.push_back(r);
            collect(r, contexts);
        }
        auto global = [&](Entity e) { return in(e).global_z.value_or(0); };
        std::stable_sort(contexts.begin(), contexts.end(), [&](Entity a, Entity b) {
            if (global(a) != global(b)) return global(a) < global(b);
            return in(a).z < in(b).z;
        });
        for (Entity c : contexts) emit(c);
        return std::move(out);
    }
};

float round_edge(float v) { return std::round(v); }

// A node's ComputedNode from its memo: the placed box with its edges rounded to whole pixels.
ComputedNode computed(const NodeMemo& m, float inverse_scale_factor) {
    const Placed& p = m.placed;
    ComputedNode c;
    glm::vec2 lo(round_edge(p.pos.x), round_edge(p.pos.y));
    glm::vec2 hi(round_edge(p.pos.x + p.size.x), round_edge(p.pos.y + p.size.y));
    c.position = lo;
    c.size = glm::max(hi - lo, glm::vec2(0.0f));
    c.border = p.border;
    c.padding = p.padding;
    c.stack_index = m.stack_index;
    c.inverse_scale_factor = inverse_scale_factor;
    c.displayed = p.displayed;
    c.clip = m.clip;
    return c;
}

// What a clipping node cuts its descendants to: its box less its border.
URect clip_box(const ComputedNode& c) {
    return {c.position + glm::vec2(c.border.left, c.border.top), c.position + c.size - glm::vec2(c.border.right, c.border.bottom)};
}

// The clip of every node under a ClipChildren node: that node's box less its border, cut by the
// clips of the clipping nodes above it. Nodes outside any clipping subtree get none.
void assign_clips(LayoutMemo& memo, bool any_clipping, float inverse_scale_factor) {
    if (!any_clipping) {
        for (Entity e : memo.all) memo.at(e).clip.reset();
        return;
    }
    struct Visit {
        Entity e;
        std::optional<URect> clip;  // what the node itself is cut to
    };
    std::vector<Visit> stack;
    for (Entity r : memo.roots) stack.push_back({r, std::nullopt});
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        NodeMemo& m = memo.at(v.e);
        m.clip = v.clip;
        std::optional<URect> below = v.clip;
        if (m.in.clips) {
            URect inner = clip_box(computed(m, inverse_scale_factor));
            if (below) inner = {glm::max(inner.min, below->min), glm::min(inner.max, below->max)};
            // An empty intersection still clips: everything below it is cut away.
            inner.max = glm::max(inner.max, inner.min);
            below = inner;
        }
        for (Entity k : m.in.kids) stack.push_back({k, below});
    }
}

// The stack from the memo's values, into UiStack (when it differs) and every node's memo.
void restack(World& w, LayoutMemo& memo) {
    std::vector<Entity> stack = StackBuilder{memo, {}}.build(memo.roots);
    for (Entity e : memo.all) memo.at(e).stack_index = 0;
    for (uint32_t i = 0; i < stack.size(); ++i) memo.at(stack[i]).stack_index = i;
    UiStack next{std::move(stack)};
    if (const UiStack* old = w.res<UiStack>(); !old || *old != next) w.insert_resource(std::move(next));
}

// Writes the ComputedNode of each of `nodes` where it differs.
void write_computed(World& w, const LayoutMemo& memo, const std::vector<Entity>& nodes) {
    const float inverse = 1.0f / memo.viewport.scale_factor;
    std::vector<std::pair<Entity, ComputedNode>> fresh;
    for (Entity e : nodes) {
        const ComputedNode c = computed(memo.at(e), inverse);
        const ComputedNode* old = w.get<ComputedNode>(e);
        if (!old) fresh.emplace_back(e, c);
        else if (*old != c) *w.get_mut<ComputedNode>(e) = c;
    }
    for (auto& [e, c] : fresh) w.insert(e, c);
}

LayoutMemo& memo_of(World& w) { return w.init_resource<LayoutMemo>(); }

void count(World& w, bool full, const Solver& solver) {
    if (auto* c = w.res_mut<UiLayoutCounters>()) {
        ++c->solves;
        if (full) ++c->full_solves;
        c->nodes_placed += solver.laid().size();
        c->texts_measured += solver.texts_measured();
    }
}

// Every node from nothing: their values read afresh, measured, placed and stacked.
void solve_full(World& w, const UiViewport& viewport, LayoutMemo& memo) {
    const auto* images = w.res<Assets<Image>>();
    for (Entity e : memo.all) memo.slot_of[e.index] = LayoutMemo::kNone;
    memo.all.clear();
    memo.roots.clear();
    size_t used = 0;
    for (auto [e, n] : w.query<Entity, const Node&>()) {
        (void)n;
        if (e.index >= memo.slot_of.size()) memo.slot_of.resize(size_t(e.index) + 1, LayoutMemo::kNone);
        memo.slot_of[e.index] = uint32_t(used);
        // The memos of the last solve are overwritten in place, keeping their vectors' room.
        if (used == memo.nodes.size()) memo.nodes.emplace_back();
        NodeMemo& m = memo.nodes[used++];
        m.e = e;
        m.in = read_inputs(w, e, images);
        m.measures.clear();
        m.laid = NodeMemo::Laid::No;
        m.clip.reset();
        memo.all.push_back(e);
    }
    memo.nodes.resize(used);
    // Roots: nodes whose parent is not a node, in the node store's order.
    for (Entity e : memo.all)
        if (!memo.find(memo.at(e).in.parent)) memo.roots.push_back(e);
    memo.viewport = viewport;
    memo.valid = true;
    Solver solver(w, viewport, memo);
    for (Entity r : memo.roots) solver.root(r);
    restack(w, memo);
    const bool clipping = w.typed_store<ClipChildren>() && w.typed_store<ClipChildren>()->size() != 0;
    assign_clips(memo, clipping, 1.0f / viewport.scale_factor);
    write_computed(w, memo, memo.all);
    count(w, true, solver);
}

// g++ 12 does not vectorise the block loop below at -O2 unless asked; clang does unasked.
#if defined(__GNUC__) && !defined(__clang__)
#define ENGINE_UI_VECTORISE [[gnu::optimize("tree-vectorize")]]
#else
#define ENGINE_UI_VECTORISE
#endif

// Appends the slots of a store whose value was written (or added) after `since`. The offsets go
// by blocks, each looked into only when its largest is above, so a store with a few written values
// costs about one vectorised pass; a store whose values share one pair of ticks is all or none.
ENGINE_UI_VECTORISE void written_slots(ComponentStore& store, Tick since, std::vector<uint32_t>& out) {
    const uint32_t n = uint32_t(store.size());
    if (n == 0) return;
    if (since < store.tick_base() || !store.tracked()) {
        if (store.changed_since(0, since))
            for (uint32_t slot = 0; slot < n; ++slot) out.push_back(slot);
        return;
    }
    const uint32_t s = uint32_t(since - store.tick_base());
    const uint32_t* offsets = store.tracked_changed_at(0);  // read only
    constexpr uint32_t kBlock = 64;
    for (uint32_t i = 0; i < n; i += kBlock) {
        const uint32_t end = std::min(n, i + kBlock);
        uint32_t top = 0;
        for (uint32_t j = i; j < end; ++j) top = std::max(top, offsets[j]);
        if (top <= s) continue;
        for (uint32_t j = i; j < end; ++j)
            if (offsets[j] > s) out.push_back(j);
    }
}

// What the frame's writes changed, from the values the memo holds.
struct Changes {
    enum Work : uint8_t { None, Part, Full };
    Work work = None;
    bool restack = false;
    std::vector<Entity> dirty;  // nodes whose size or place may differ

    void need(Work w) { work = std::max(work, w); }
};

class ChangeScan {
public:
    ChangeScan(World& w, LayoutMemo& memo) : w_(w), memo_(memo), images_(w.res<Assets<Image>>()) { ++memo_.pass; }

    // Compares the values of an entity something wrote to (or took a component from) with the memo.
    void touch(Entity e) {
        if (out.work == Changes::Full) return;
        NodeMemo* m = memo_.find(e);
        if (!m) {
            if (w_.has<Node>(e)) out.need(Changes::Full);  // a new node
            return;
        }
        if (m->seen == memo_.pass) return;
        m->seen = memo_.pass;
        if (!w_.has<Node>(e)) return out.need(Changes::Full);  // a node gone
        const Difference d = compare(e, m->in);
        if (d.links) return out.need(Changes::Full);
        if (d.stack) out.restack = true;
        if (d.size) {
            out.dirty.push_back(e);
            out.need(Changes::Part);
        }
        if (d.stack || d.size) m->in = read_inputs(w_, e, images_);
    }

    // Every entity whose C was written after `since`.
    template <class C>
    void touch_written(Tick since) {
        auto* store = w_.typed_store<C>();
        if (!store) return;
        slots_.clear();
        written_slots(*store, since, slots_);
        for (uint32_t slot : slots_) {
            if (out.work == Changes::Full) return;
            touch(store->entity_at(slot));
        }
    }

    // After a write to the image store: the automatic image nodes whose source changed size.
    void touch_image_sizes() {
        for (auto [e, img] : w_.query<Entity, const ImageNode&>()) {
            if (out.work == Changes::Full) return;
            NodeMemo* m = memo_.find(e);
            if (!m || m->seen == memo_.pass) continue;
            std::optional<glm::vec2> texels = image_texels(&img, images_);
            if (texels == m->in.image) continue;
            m->in.image = texels;
            out.dirty.push_back(e);
            out.need(Changes::Part);
        }
    }

    Changes out;

private:
    // What differs between a node's values and the memo's: its links (parent, node children,
    // clipping), its stacking (z, display) or what sizes and places it.
    struct Difference {
        bool links = false, stack = false, size = false;
    };
    Difference compare(Entity e, const NodeInputs& was) const {
        Difference d;
        const ChildOf* link = w_.get<ChildOf>(e);
        if ((link ? link->parent : Entity::PLACEHOLDER) != was.parent || w_.has<ClipChildren>(e) != was.clips) d.links = true;
        size_t kid = 0;
        if (const Children* c = w_.get<Children>(e))
            for (Entity k : *c)
                if (w_.has<Node>(k) && (kid >= was.kids.size() || was.kids[kid++] != k)) d.links = true;
        if (kid != was.kids.size()) d.links = true;
        if (d.links) return d;
        const Node& node = *w_.get<Node>(e);
        const ZIndex* z = w_.get<ZIndex>(e);
        const GlobalZIndex* g = w_.get<GlobalZIndex>(e);
        d.stack = (z ? z->v : 0) != was.z || (g ? std::optional<int32_t>(g->v) : std::nullopt) != was.global_z ||
                  node.display != was.node.display;
        const Text* text = w_.get<Text>(e);
        bool same_text = (text != nullptr) == was.has_text;
        if (same_text && text) {
            same_text = text->spans.size() == was.text.size();
            for (size_t i = 0; same_text && i < text->spans.size(); ++i) same_text = text->spans[i].text == was.text[i];
        }
        const TextFont* font = w_.get<TextFont>(e);
        const TextLayout* text_layout = w_.get<TextLayout>(e);
        auto same = [](const auto* now, const auto& before) { return now ? before && *now == *before : !before; };
        d.size = node != was.node || !same_text || !same(font, was.font) || !same(text_layout, was.text_layout) ||
                 image_texels(w_.get<ImageNode>(e), images_) != was.image;
        return d;
    }

    World& w_;
    LayoutMemo& memo_;
    const Assets<Image>* images_;
    std::vector<uint32_t> slots_;
};

// The changed nodes and their ancestors measured and placed again; the rest keep their boxes.
void solve_part(World& w, LayoutMemo& memo, const Changes& changes) {
    for (Entity e : changes.dirty)
        for (NodeMemo* m = memo.find(e); m && m->invalidated != memo.pass; m = memo.find(m->in.parent)) {
            m->invalidated = memo.pass;
            m->measures.clear();
            m->laid = NodeMemo::Laid::No;
        }
    const float inverse = 1.0f / memo.viewport.scale_factor;
    Solver solver(w, memo.viewport, memo);
    for (Entity r : memo.roots) solver.root(r);
    bool everything = changes.restack;
    if (changes.restack) restack(w, memo);
    // The clips below a clipping node move with its box.
    for (Entity e : solver.laid()) {
        const NodeMemo& m = memo.at(e);
        if (!m.in.clips) continue;
        const ComputedNode* old = w.get<ComputedNode>(e);
        if (!old || clip_box(*old) != clip_box(computed(m, inverse))) everything = true;
    }
    if (everything) {
        assign_clips(memo, true, inverse);
        write_computed(w, memo, memo.all);
    } else {
        write_computed(w, memo, solver.laid());
    }
    count(w, false, solver);
}

}  // namespace engine::ui_layout_detail

namespace engine {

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
    ui_layout_detail::solve_full(w, viewport, ui_layout_detail::memo_of(w));
}

void ui_layout(World& w, bool removed) {
    ui_layout(w, std::span<const Entity>{}, removed);
}

void ui_layout(World& w, std::span<const Entity> removed, bool full) {
    using namespace ui_layout_detail;
    std::optional<UiViewport> vp = ui_viewport(w);
    if (!vp) return;
    LayoutMemo& memo = memo_of(w);
    const Tick since = w.last_run();
    auto res_changed = [&](const ResourceTicks* t) { return t && t->changed > since; };
    full = full || since == 0 || !memo.valid || memo.viewport != *vp || res_changed(w.res_ticks<UiTextBackend>());
    if (!full) {
        ChangeScan scan(w, memo);
        for (Entity e : removed) scan.touch(e);
        scan.touch_written<Node>(since);
        scan.touch_written<Text>(since);
        scan.touch_written<TextFont>(since);
        scan.touch_written<TextLayout>(since);
        scan.touch_written<ImageNode>(since);
        scan.touch_written<Children>(since);
        scan.touch_written<ChildOf>(since);
        scan.touch_written<ZIndex>(since);
        scan.touch_written<GlobalZIndex>(since);
        scan.touch_written<ClipChildren>(since);
        // Many writers mark the image store (animated sky and cloud pictures every frame); only a
        // new size of an automatic image node's source moves anything.
        if (res_changed(w.res_ticks<Assets<Image>>())) scan.touch_image_sizes();
        const Changes& changes = scan.out;
        if (changes.work == Changes::Full) {
            full = true;
        } else if (changes.work == Changes::Part) {
            solve_part(w, memo, changes);
        } else if (changes.restack) {
            restack(w, memo);
            write_computed(w, memo, memo.all);
        }
    }
    if (full) solve_full(w, *vp, memo);
    const UiViewport* last = w.res<UiViewport>();
    if (!last || *last != *vp) w.insert_resource(*vp);
}

}  // namespace engine

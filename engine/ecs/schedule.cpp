/*
 * Turns nested groups of systems into one flat, ordered list and runs that list against a World,
 * one system after another. add_systems() flattens a config tree and configure_sets() merges
 * ordering and conditions into sets; both only mark the schedule dirty. The next order() or run()
 * then calls build(), which resolves labels and function targets into edges between system indices
 * and sorts them. run() walks the result, asks set and system conditions first, and decides when
 * deferred changes reach the world. A process-wide table of functions lets an ordering name a
 * function whose system is not in this schedule without being reported as unknown.
 */
#include "engine/ecs/schedule.hpp"

#include <algorithm>
#include <mutex>
#include <queue>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/ecs/world.hpp"

namespace engine {

// --- configs ---

struct SystemConfigs::Node {
    // When this is set, flatten() takes the system and never looks at children.
    std::unique_ptr<System> system;  // a leaf, or
    std::vector<SystemConfigs> children;  // a group
    std::vector<SetLabel> sets;
    std::vector<Label> before, after;
    std::vector<FnTarget> before_fn, after_fn;
    // These are factories, not instances: flatten() calls make() on them once per leaf system.
    std::vector<Condition> conditions;
    bool chained = false, no_sync = false;
};

namespace {
// Every function a system of the process was made from, with the name that system carries, and
// every function some registration of the program makes a system of, with its own name.
struct KnownFns {
    // Guards both maps; every access below takes it.
    std::mutex lock;
    std::unordered_map<const void*, Label> names, linked;
};
KnownFns& known_fns() {
    // Built on first use, so a registration that runs during static initialization still finds the
    // table ready.
    static KnownFns k;
    return k;
}
void note_fn(const void* key, Label name) {
    auto& k = known_fns();
    std::lock_guard g(k.lock);
    // The first name noted for a function stays; later systems made from the same function under
    // another name do not replace it.
    k.names.try_emplace(key, name);
}
// The name of a system that was really made wins over the name a registration only announced. An
// empty result makes build() report the ordering target as unknown.
std::optional<Label> known_fn(const void* key) {
    auto& k = known_fns();
    std::lock_guard g(k.lock);
    if (auto it = k.names.find(key); it != k.names.end()) return it->second;
    if (auto it = k.linked.find(key); it != k.linked.end()) return it->second;
    return std::nullopt;
}
}  // namespace

void fn_detail::note_system_fn(const void* key, std::string_view name) {
    Label l = Label::intern(std::string(name));
    note_label(l);
    auto& k = known_fns();
    std::lock_guard g(k.lock);
    k.linked.try_emplace(key, l);
}

SystemConfigs::SystemConfigs(std::unique_ptr<System> s) : node(std::make_unique<Node>()) {
    // The name has to be read here, because s is empty once it has been moved into the node below.
    // Noting it lets orderings in other schedules refer to this system.
    Label name = Label::intern(s->name());
    note_label(name);
    if (s->key()) note_fn(s->key(), name);
    node->system = std::move(s);
}
SystemConfigs::SystemConfigs(std::vector<SystemConfigs> children) : node(std::make_unique<Node>()) {
    node->children = std::move(children);
}
SystemConfigs::SystemConfigs(SystemConfigs&&) noexcept = default;
SystemConfigs& SystemConfigs::operator=(SystemConfigs&&) noexcept = default;
SystemConfigs::~SystemConfigs() = default;

SystemConfigs& SystemConfigs::in_set(SetLabel s) & {
    // Joining a set makes its label known, while before() and after() do not note theirs. Noting
    // an ordering target would let a misspelt name vouch for itself and build() would no longer
    // report it.
    note_label(s);
    node->sets.push_back(s);
    return *this;
}
SystemConfigs& SystemConfigs::before(Label l) & {
    node->before.push_back(l);
    return *this;
}
SystemConfigs& SystemConfigs::after(Label l) & {
    node->after.push_back(l);
    return *this;
}
SystemConfigs& SystemConfigs::before(FnTarget f) & {
    node->before_fn.push_back(f);
    return *this;
}
SystemConfigs& SystemConfigs::after(FnTarget f) & {
    node->after_fn.push_back(f);
    return *this;
}
SystemConfigs& SystemConfigs::chain() & {
    node->chained = true;
    return *this;
}
SystemConfigs& SystemConfigs::no_sync() & {
    node->no_sync = true;
    return *this;
}
SystemConfigs& SystemConfigs::add_condition(Condition c) {
    node->conditions.push_back(std::move(c));
    return *this;
}

// --- conditions ---

bool evaluate_condition(System& c, World& w) {
    if (auto why = c.validate(w)) {
        w.report_error(ErrorContext::Kind::RunCondition, c.name(), Error(*why).with_context("did not run"));
        return false;
    }
    auto out = c.run(w, nullptr);
    if (out.error) {
        w.report_error(ErrorContext::Kind::RunCondition, c.name(), std::move(*out.error));
        return false;
    }
    return out.value;
}

namespace {

class CombinedCondition final : public System {
public:
    enum class Op { Not, And, Or };
    // The base class is initialized before the members, so name_of() reads a and b while the
    // parameters still own them. b is null only for Op::Not, and name_of() does not touch it in
    // that case.
    CombinedCondition(Op op, std::unique_ptr<System> a, std::unique_ptr<System> b)
        : System(name_of(op, *a, b.get())), op_(op), a_(std::move(a)), b_(std::move(b)) {}
    // Nothing to check at this level, since evaluate_condition() validates each operand right
    // before it runs.
    std::optional<std::string> validate(World&) override { return std::nullopt; }
    void apply_deferred(World& w) override {
        a_->apply_deferred(w);
        if (b_) b_->apply_deferred(w);
    }
    bool has_deferred() const override { return false; }

protected:
    // The right operand is skipped when the left one decides: And stops on false, Or on true. An
    // operand that fails counts as false here as well, so Not over a failing condition gives true
    // after the error has been reported.
    SystemOutput run_unsafe(World& w, void*) override {
        bool a = evaluate_condition(*a_, w);
        switch (op_) {
            case Op::Not: return {!a, std::nullopt};
            case Op::And: return {a && evaluate_condition(*b_, w), std::nullopt};
            case Op::Or: return {a || evaluate_condition(*b_, w), std::nullopt};
        }
        return {false, std::nullopt};
    }

private:
    static std::string name_of(Op op, const System& a, const System* b) {
        switch (op) {
            case Op::Not: return "not(" + a.name() + ")";
            case Op::And: return "and(" + a.name() + ", " + b->name() + ")";
            case Op::Or: return "or(" + a.name() + ", " + b->name() + ")";
        }
        return a.name();
    }
    Op op_;
    std::unique_ptr<System> a_, b_;
};

}  // namespace

Condition not_(Condition c) {
    // The lambda keeps the factory, so each make() builds a new wrapper with its own operand
    // instances, and systems sharing the condition do not share its state.
    return Condition([c = std::move(c)] {
        return std::make_unique<CombinedCondition>(CombinedCondition::Op::Not, c.make(), nullptr);
    });
}
Condition and_(Condition a, Condition b) {
    return Condition([a = std::move(a), b = std::move(b)] {
        return std::make_unique<CombinedCondition>(CombinedCondition::Op::And, a.make(), b.make());
    });
}
Condition or_(Condition a, Condition b) {
    return Condition([a = std::move(a), b = std::move(b)] {
        return std::make_unique<CombinedCondition>(CombinedCondition::Op::Or, a.make(), b.make());
    });
}

// --- schedule ---

struct Schedule::SystemNode {
    std::unique_ptr<System> system;
    std::vector<SetLabel> sets;
    std::vector<Label> before, after;
    std::vector<FnTarget> before_fn, after_fn;
    // Instances owned by this system alone. A condition put on a group of three systems is
    // therefore made three times and evaluated once for each of them.
    std::vector<std::unique_ptr<System>> conditions;
    bool no_sync = false;
    // Indices into sets_, covering direct sets and their parents at any depth. Only sets that were
    // configured have a node and appear here.
    std::vector<size_t> ancestors;  // set nodes, filled by build()
};

struct Schedule::SetNode {
    SetLabel label;
    std::vector<SetLabel> parents;
    std::vector<Label> before, after;
    std::vector<FnTarget> before_fn, after_fn;
    // One instance per set, shared by all its members; run() evaluates it at most once per run.
    std::vector<std::unique_ptr<System>> conditions;
};

// What a group hands down to its members.
struct Schedule::Inherited {
    std::vector<SetLabel> sets;
    std::vector<Label> before, after;
    std::vector<FnTarget> before_fn, after_fn;
    // Borrowed from the config tree, which add_systems() keeps alive until flatten() has returned.
    std::vector<const Condition*> conds;
    bool no_sync = false;
};

Schedule::Schedule(ScheduleLabel label) : label_(label) {}
Schedule::~Schedule() = default;

size_t Schedule::system_count() const { return systems_.size(); }

// Walks the tree depth first, adding what each group carries to what it received from above.
// Leaves become entries in systems_, and out collects the indices of all leaves below n so that
// the caller can chain them.
void Schedule::flatten(SystemConfigs::Node& n, std::vector<size_t>& out, const Inherited& from) {
    // Takes a by value, so the parent's lists stay as they are for the next sibling.
    auto join = [](auto a, const auto& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // no_sync is combined with "or": once a group sets it, no member can switch it off.
    Inherited mine{join(from.sets, n.sets),         join(from.before, n.before),
                   join(from.after, n.after),       join(from.before_fn, n.before_fn),
                   join(from.after_fn, n.after_fn), from.conds,
                   from.no_sync || n.no_sync};
    for (auto& c : n.conditions) mine.conds.push_back(&c);
    if (n.system) {
        auto node = std::make_unique<SystemNode>();
        node->system = std::move(n.system);
        node->sets = std::move(mine.sets);
        node->before = std::move(mine.before);
        node->after = std::move(mine.after);
        node->before_fn = std::move(mine.before_fn);
        node->after_fn = std::move(mine.after_fn);
        for (auto* c : mine.conds) node->conditions.push_back(c->make());
        node->no_sync = mine.no_sync;
        // The index is what chain_edges_, order_ and the ancestor lists of build() work with, and
        // it also serves as the registration order that breaks ties.
        out.push_back(systems_.size());
        systems_.push_back(std::move(node));
        return;
    }
    std::vector<size_t> prev;
    for (auto& child : n.children) {
        std::vector<size_t> members;
        flatten(*child.node, members, mine);
        // Every member of one child comes before every member of the next. For a chain of (A, B)
        // and then C this adds A to C and B to C, and leaves A and B unordered between themselves.
        if (n.chained)
            for (size_t a : prev)
                for (size_t b : members) chain_edges_.push_back({a, b});
        // An empty child must not reset prev, otherwise the chain would break there: with A, an
        // empty group and then C, A still precedes C.
        if (n.chained && !members.empty()) prev = members;
        out.insert(out.end(), members.begin(), members.end());
    }
}

Schedule& Schedule::add_systems(SystemConfigs c) {
    std::vector<size_t> out;
    flatten(*c.node, out, Inherited{});
    dirty_ = true;
    return *this;
}

// Finds or creates the node of a label. The nodes live on the heap, so the reference stays valid
// when sets_ grows.
Schedule::SetNode& Schedule::set_node(SetLabel l) {
    for (auto& s : sets_)
        if (s->label == l) return *s;
    sets_.push_back(std::make_unique<SetNode>());
    sets_.back()->label = l;
    return *sets_.back();
}

// Settings accumulate: configuring a set again appends to its node instead of replacing it.
// Parents, orderings and conditions of the config go to each set it lists.
Schedule& Schedule::configure_sets(SetConfigs c) {
    for (size_t i = 0; i < c.sets_.size(); ++i) {
        note_label(c.sets_[i]);
        for (auto& p : c.parents_) note_label(p);
        auto& s = set_node(c.sets_[i]);
        s.parents.insert(s.parents.end(), c.parents_.begin(), c.parents_.end());
        s.before.insert(s.before.end(), c.before_.begin(), c.before_.end());
        s.after.insert(s.after.end(), c.after_.begin(), c.after_.end());
        s.before_fn.insert(s.before_fn.end(), c.before_fn_.begin(), c.before_fn_.end());
        s.after_fn.insert(s.after_fn.end(), c.after_fn_.begin(), c.after_fn_.end());
        for (auto& cond : c.conditions_) s.conditions.push_back(cond.make());
        // Chaining sets A, B, C stores "before B" on A and "before C" on B; the last one has no
        // successor. The order holds even while B has no systems, because build() walks through
        // empty labels.
        if (c.chained_ && i + 1 < c.sets_.size()) s.before.push_back(c.sets_[i + 1]);
    }
    dirty_ = true;
    return *this;
}

void Schedule::build(World& w) {
    const size_t n = systems_.size();
    // Every label a system answers to: its own name, its sets and their ancestors.
    std::map<Label, std::vector<size_t>> members;
    std::map<Label, size_t> set_index;
    for (size_t i = 0; i < sets_.size(); ++i) set_index[sets_[i]->label] = i;
    for (size_t i = 0; i < n; ++i) {
        auto& s = *systems_[i];
        s.ancestors.clear();
        // Stops a set reached over two parents from being counted twice, and keeps parents that
        // form a loop from running forever.
        std::set<Label> seen;
        std::vector<SetLabel> todo = s.sets;
        members[Label::intern(s.system->name())].push_back(i);
        while (!todo.empty()) {
            SetLabel l = todo.back();
            todo.pop_back();
            if (!seen.insert(l).second) continue;
            members[l].push_back(i);
            // A label that was never configured still gets its members above, but it has no
            // parents or conditions to follow.
            if (auto it = set_index.find(l); it != set_index.end()) {
                s.ancestors.push_back(it->second);
                for (auto& p : sets_[it->second]->parents) todo.push_back(p);
            }
        }
    }
    // Edges to functions become edges to the names their systems carry; an edge whose target
    // nothing in the process answers to is a set-up error (a misspelt name, a set of another name).
    std::map<const void*, std::vector<size_t>> by_key;
    // One function can be registered several times, so a key maps to a list. Systems without a key
    // cannot be a function target.
    for (size_t i = 0; i < n; ++i)
        if (const void* k = systems_[i]->system->key()) by_key[k].push_back(i);
    std::vector<std::string> unknown;
    // A label noted elsewhere in the process counts as known, so ordering against a system that
    // lives in another schedule has no effect here but is no error.
    auto known = [&](Label l) { return members.count(l) || set_index.count(l) || label_known(l); };
    // Resolves one direction of one owner's orderings into labels. Targets nobody answers to are
    // dropped and turned into messages, so the remaining orderings still take effect.
    auto gather = [&](std::string_view who, std::string_view dir, const std::vector<Label>& labels,
                      const std::vector<FnTarget>& fns) {
        std::vector<Label> out;
        for (auto& l : labels) {
            if (known(l)) out.push_back(l);
            else unknown.push_back(fmt::format("{} is ordered {} `{}`, which no system or set answers to", who, dir, l.name));
        }
        // Systems of this schedule come first, by the names they carry here. The process-wide
        // table is asked only when none of them is made from the function.
        for (auto& f : fns) {
            if (auto it = by_key.find(f.key); it != by_key.end()) {
                for (size_t i : it->second) out.push_back(Label::intern(systems_[i]->system->name()));
            } else if (auto name = known_fn(f.key)) {
                out.push_back(*name);
            } else {
                unknown.push_back(fmt::format("{} is ordered {} `{}`, which no system is made from", who, dir, f.name));
            }
        }
        return out;
    };
    std::vector<std::vector<Label>> sys_before(n), sys_after(n), set_before(sets_.size()), set_after(sets_.size());
    for (size_t i = 0; i < n; ++i) {
        auto who = fmt::format("`{}`", systems_[i]->system->name());
        sys_before[i] = gather(who, "before", systems_[i]->before, systems_[i]->before_fn);
        sys_after[i] = gather(who, "after", systems_[i]->after, systems_[i]->after_fn);
    }
    for (size_t i = 0; i < sets_.size(); ++i) {
        auto who = fmt::format("the set `{}`", sets_[i]->label.name);
        set_before[i] = gather(who, "before", sets_[i]->before, sets_[i]->before_fn);
        set_after[i] = gather(who, "after", sets_[i]->after, sets_[i]->after_fn);
    }

    std::vector<std::vector<size_t>> next(n);
    std::vector<size_t> indegree(n, 0);
    auto edge = [&](size_t a, size_t b) {
        // A member of set S may be ordered before S as a whole. Without this check it would wait
        // for itself and look like a cycle.
        if (a == b) return;
        next[a].push_back(b);
        // Duplicate edges are harmless because each copy is counted and later taken off again: two
        // edges from 0 to 1 give 1 an indegree of 2, and finishing 0 lowers it twice.
        ++indegree[b];
    };
    auto of = [&](Label l) -> const std::vector<size_t>& {
        // A static empty list, because the function returns a reference that must outlive the
        // call.
        static const std::vector<size_t> none;
        auto it = members.find(l);
        return it == members.end() ? none : it->second;
    };
    // The ordering between labels. A label without systems (a set nobody filled yet, a name no
    // system has) still carries the order across it: "A before E, E before B" orders A before B.
    std::map<Label, std::vector<Label>> succ, pred;
    // Both directions are stored, so "A before E" can be found from A going forward and from E
    // going backward.
    auto label_edge = [&](Label a, Label b) {
        succ[a].push_back(b);
        pred[b].push_back(a);
    };
    for (size_t i = 0; i < n; ++i) {
        Label self = Label::intern(systems_[i]->system->name());
        for (auto& b : sys_before[i]) label_edge(self, b);
        for (auto& a : sys_after[i]) label_edge(a, self);
    }
    for (size_t i = 0; i < sets_.size(); ++i) {
        for (auto& b : set_before[i]) label_edge(sets_[i]->label, b);
        for (auto& a : set_after[i]) label_edge(a, sets_[i]->label);
    }
    // The systems met first when walking from a label along the ordering, passing only through
    // labels that have none; a label with systems ends the walk there (its own edges go on).
    auto reach = [&](Label from, const std::map<Label, std::vector<Label>>& dir) {
        std::vector<size_t> out;
        std::set<Label> seen;
        std::vector<Label> todo{from};
        while (!todo.empty()) {
            Label l = todo.back();
            todo.pop_back();
            if (!seen.insert(l).second) continue;
            if (const auto& m = of(l); !m.empty()) {
                out.insert(out.end(), m.begin(), m.end());
                continue;
            }
            if (auto it = dir.find(l); it != dir.end()) todo.insert(todo.end(), it->second.begin(), it->second.end());
        }
        return out;
    };
    for (size_t i = 0; i < n; ++i) {
        for (auto& b : sys_before[i])
            for (size_t t : reach(b, succ)) edge(i, t);
        for (auto& a : sys_after[i])
            for (size_t t : reach(a, pred)) edge(t, i);
    }
    for (size_t i = 0; i < sets_.size(); ++i) {
        // If the set itself is empty, the loops over its members add nothing, and its orderings
        // count only as steps in the walks of others.
        const Label self = sets_[i]->label;
        for (auto& b : set_before[i]) {
            auto later = reach(b, succ);
            for (size_t x : of(self))
                for (size_t t : later) edge(x, t);
        }
        for (auto& a : set_after[i]) {
            auto earlier = reach(a, pred);
            for (size_t x : of(self))
                for (size_t t : earlier) edge(t, x);
        }
    }
    for (auto [a, b] : chain_edges_) edge(a, b);

    order_.clear();
    // A min-heap, so among systems that are free to run the one registered first goes first and
    // the order is the same each time. With systems 0, 1, 2 and one edge from 2 to 0, the result
    // is 1, 2, 0.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
    for (size_t i = 0; i < n; ++i)
        if (indegree[i] == 0) ready.push(i);
    while (!ready.empty()) {
        size_t i = ready.top();
        ready.pop();
        order_.push_back(i);
        for (size_t t : next[i])
            if (--indegree[t] == 0) ready.push(t);
    }
    // Unknown targets do not stop the build; order_ is already filled at this point.
    for (auto& u : unknown) w.report_error(ErrorContext::Kind::SetUp, std::string(label_.name), Error(u));
    if (order_.size() != n) {
        std::vector<std::string> stuck;
        // An indegree above zero remains for systems on a cycle and also for those ordered behind
        // one, so both are listed.
        for (size_t i = 0; i < n; ++i)
            if (indegree[i] != 0) stuck.push_back(systems_[i]->system->name());
        // Run what is left in registration order so a handler that only warns still gets a frame.
        for (size_t i = 0; i < n; ++i)
            if (indegree[i] != 0) order_.push_back(i);
        // Cleared before the report: if the handler leaves by an exception, the next run uses the
        // stored order instead of building again.
        dirty_ = false;
        w.report_error(ErrorContext::Kind::SetUp, std::string(label_.name),
                       Error::format("the systems {} are ordered in a cycle", fmt::join(stuck, ", ")));
        return;
    }
    dirty_ = false;
}

// Builds when dirty, so merely asking for the order can report set-up errors.
std::vector<std::string> Schedule::order(World& w) {
    if (dirty_) build(w);
    std::vector<std::string> names;
    for (size_t i : order_) names.push_back(systems_[i]->system->name());
    return names;
}

void Schedule::run(World& w) {
    // A system that runs its own schedule again gets an error and the inner run is skipped, since
    // pending work and set results belong to the outer run.
    if (running_) {
        w.report_error(ErrorContext::Kind::SetUp, std::string(label_.name), Error("the schedule is already running"));
        return;
    }
    if (dirty_) build(w);
    running_ = true;
    // Resets the flag on every way out, including an exception from a system; otherwise the
    // schedule would refuse all later runs.
    struct Done {
        bool& r;
        ~Done() { r = false; }
    } done{running_};
    // -1 means not evaluated yet, then 0 or 1. The first member reached decides for the whole run,
    // so a set keeps its answer even if that member changes what the conditions look at.
    std::vector<int8_t> set_ok(sets_.size(), -1);
    std::vector<System*> pending;
    // Applies deferred work in the order the systems ran, then flushes the world. Each system is
    // put in scope again while its own work is applied.
    auto apply_pending = [&] {
        for (auto* s : pending) {
            const RunningSystemScope running(s->name());
            s->apply_deferred(w);
        }
        pending.clear();
        w.flush();
    };
    const auto order = order_;  // systems added while running wait for the next run
    for (size_t i : order) {
        auto& node = *systems_[i];
        bool ok = true;
        for (size_t a : node.ancestors) {
            if (set_ok[a] < 0) {
                bool all = true;
                // The call stands left of && on purpose: every condition runs even after one was
                // false. The other way round, the rest would be skipped. The system's own
                // conditions below follow the same pattern.
                for (auto& c : sets_[a]->conditions) all = evaluate_condition(*c, w) && all;
                set_ok[a] = all;
            }
            ok = ok && set_ok[a];
        }
        for (auto& c : node.conditions) ok = evaluate_condition(*c, w) && ok;
        if (!ok) continue;
        // Work left by earlier no_sync systems is applied before validate(), so this system is
        // checked and run against a world that includes it.
        if (!node.no_sync && !pending.empty()) apply_pending();
        System& s = *node.system;
        if (auto why = s.validate(w)) {
            w.report_error(ErrorContext::Kind::System, s.name(), Error(*why).with_context("did not run"));
            continue;
        }
        auto out = s.run(w, nullptr);
        // Queued even when the run returned an error, so whatever the system deferred before
        // failing is still applied.
        if (s.has_deferred()) pending.push_back(&s);
        // With A and B marked no_sync and C not, A and B stay queued until C is about to run, and
        // C's own work follows right after it. The flush happens even if nothing is pending.
        if (!node.no_sync) apply_pending();
        if (out.error) w.report_error(ErrorContext::Kind::System, s.name(), std::move(*out.error));
    }
    // Picks up what trailing no_sync systems left behind, so nothing deferred is carried into the
    // next run.
    apply_pending();
}

// --- schedules ---

Schedules::Schedules() = default;
Schedules::~Schedules() = default;
Schedules::Schedules(Schedules&&) noexcept = default;
Schedules& Schedules::operator=(Schedules&&) noexcept = default;

Schedule& Schedules::entry(ScheduleLabel l) {
    // The lookup inserts a null pointer for a new label, which the next line fills. Schedules sit
    // behind pointers, so one that is running keeps its address when a system adds another.
    auto& s = map_[l];
    if (!s) s = std::make_unique<Schedule>(l);
    return *s;
}
Schedule* Schedules::get(ScheduleLabel l) {
    auto it = map_.find(l);
    return it == map_.end() ? nullptr : it->second.get();
}
bool Schedules::contains(ScheduleLabel l) const { return map_.count(l) != 0; }
std::vector<ScheduleLabel> Schedules::labels() const {
    std::vector<ScheduleLabel> out;
    for (auto& [l, s] : map_) out.push_back(l);
    return out;
}

Schedules& World::schedules() { return init_resource<Schedules>(); }

// False means only that no schedule has this label; get() does not create one. True says that
// run() was called, not that its systems succeeded.
bool World::run_schedule(ScheduleLabel label) {
    Schedule* s = schedules().get(label);
    if (!s) return false;
    s->run(*this);
    return true;
}

}  // namespace engine

/*
 * Sets up the main world and its schedules, adds plug-ins and drives the frames. Plug-ins are
 * built as they are added, while their finish and cleanup steps wait until run() or the first
 * update(). Each update runs the main schedules, then hands the world to the render sub-app if
 * there is one. The default runner repeats this until exit_status finds an AppExit message.
 */
#include "engine/app/app.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"

namespace engine {

App::App() : world_(std::make_unique<World>()), runner_(&App::run_loop), handler_(fatal_handler()) {
    world_->set_error_handler(handler_);
    world_->init_resource<MainScheduleOrder>();
    world_->add_message<AppExit>();
    auto& schedules = world_->schedules();
    const auto& order = *world_->res<MainScheduleOrder>();
    for (auto l : order.startup_labels) schedules.entry(l);
    for (auto l : order.labels) schedules.entry(l);
    // Each entry orders its own sets one after another within its schedule; systems placed in
    // those sets later inherit that order.
    for (const auto& e : engine_set_order()) {
        auto& s = schedules.entry(e.schedule);
        s.configure_sets(SetConfigs(e.chain).chain());
    }
    schedules.entry(First).add_systems(
        system("update_messages", [](World& w) { w.update_messages(); }).in_set(labels::MessageUpdate));
}

// Members are destroyed in reverse order of declaration, which would take plugins_ before world_.
// The explicit resets turn that round.
App::~App() {
    // Plug-ins may own things the worlds' systems refer to: drop the worlds first.
    render_.reset();
    world_.reset();
}

SubApp& App::insert_render_app() {
    if (!render_) {
        render_ = std::make_unique<SubApp>();
        // The render world starts with the handler in force now; later changes reach it through
        // set_error_handler.
        render_->world().set_error_handler(handler_);
    }
    return *render_;
}

void App::setup_error(const std::string& what, const std::string& text) {
    world_->report_error(ErrorContext::Kind::SetUp, what, Error(text));
}

Plugin* App::find_plugin(std::type_index t) const {
    for (auto& a : plugins_)
        if (a.type == t) return a.plugin.get();
    return nullptr;
}

App& App::add_plugin(std::unique_ptr<Plugin> p) {
    if (p->unique()) {
        auto name = p->name();
        for (auto& a : plugins_)
            if (a.plugin->name() == name) {
                // If the handler returns, the refused plug-in is destroyed and the app carries on
                // with the first one.
                setup_error(name, "the plug-in was already added");
                return *this;
            }
    }
    Plugin& ref = *p;
    // typeid on a reference to a polymorphic object gives the concrete type, which get_plugin
    // relies on for its static_cast.
    std::type_index t = typeid(ref);
    Plugin* raw = p.get();
    // Stored before build, so plug-ins added from within it come later in the order and can
    // already find this one.
    plugins_.push_back({t, std::move(p)});
    raw->build(*this);  // may add further plug-ins: `raw` stays valid, the vector may grow
    return *this;
}

App& App::add_plugins(PluginGroupBuilder& group) {
    for (auto& e : group.errors()) setup_error(group.name(), e);
    for (auto& p : group.finish()) add_plugin(std::move(p));
    return *this;
}

std::vector<std::string> App::plugin_names() const {
    std::vector<std::string> out;
    for (auto& a : plugins_) out.push_back(a.plugin->name());
    return out;
}

App& App::add_systems(ScheduleLabel l, SystemConfigs c) {
    world_->schedules().entry(l).add_systems(std::move(c));
    return *this;
}

App& App::configure_sets(ScheduleLabel l, SetConfigs c) {
    world_->schedules().entry(l).configure_sets(std::move(c));
    return *this;
}

App& App::set_executor(ScheduleLabel l, ExecutorKind k) {
    world_->schedules().entry(l).set_executor(k);
    return *this;
}

MainScheduleOrder& App::main_schedule_order() { return *world_->res_mut<MainScheduleOrder>(); }

App& App::set_error_handler(ErrorHandler h) {
    handler_ = std::move(h);
    world_->set_error_handler(handler_);
    if (render_) render_->world().set_error_handler(handler_);
    return *this;
}

App& App::set_runner(std::function<int(App&)> runner) {
    runner_ = std::move(runner);
    return *this;
}

void App::finish() {
    if (finished_) return;
    finished_ = true;
    // The size is read again on each pass, since a finish step may add plug-ins; those are then
    // finished by this same loop.
    for (size_t i = 0; i < plugins_.size(); ++i) plugins_[i].plugin->finish(*this);
}

void App::cleanup() {
    if (cleaned_) return;
    cleaned_ = true;
    for (size_t i = 0; i < plugins_.size(); ++i) plugins_[i].plugin->cleanup(*this);
}

void App::update() {
    if (!started_) {
        started_ = true;
        // Covers callers that drive update() themselves; after run() the flags make both calls do
        // nothing.
        finish();
        cleanup();
        auto startup = world_->res<MainScheduleOrder>()->startup_labels;
        for (auto l : startup) world_->run_schedule(l);
    }
    // A copy, so a system that edits the order during the frame does not disturb this loop; the
    // edit counts from the next update.
    auto labels = world_->res<MainScheduleOrder>()->labels;
    for (auto l : labels) world_->run_schedule(l);
    if (render_) {
        render_->extract(*world_);
        render_->update();
    }
}

std::optional<int> App::exit_status() {
    auto* m = world_->res<Messages<AppExit>>();
    if (!m) return std::nullopt;
    std::optional<int> status;
    // The cursor moves past what it reads, so a message is reported once. Codes 0, 3, 5 give 3: an
    // error replaces a 0, but not an earlier error.
    while (const AppExit* e = m->next(exit_cursor_))
        if (!status || (*status == 0 && e->code != 0)) status = e->code;
    return status;
}

int App::run_loop(App& app) {
    for (;;) {
        app.update();
        if (auto s = app.exit_status()) return *s;
    }
}

int App::run() {
    try {
        finish();
        cleanup();
        // Moved out so that a runner calling set_runner does not destroy itself while it runs; the
        // default takes its place and runner_ is not left empty.
        auto runner = std::move(runner_);
        runner_ = &App::run_loop;
        return runner(*this);
    } catch (const FatalError&) {
        return 1;  // already logged by the handler
    }
}

}  // namespace engine

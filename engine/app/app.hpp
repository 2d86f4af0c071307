// The application: the main world, an optional render sub-app, the plug-ins in build order and the
// frame loop. run() builds (finish, cleanup), runs start-up once, then frames until an AppExit
// message was written in a frame, and returns its status.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/app/app_exit.hpp"
#include "engine/app/error_handler.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/app/plugin.hpp"
#include "engine/app/plugin_group.hpp"
#include "engine/app/sub_app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"

namespace engine {

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    World& world() { return *world_; }
    // nullptr when the app has no render sub-app.
    SubApp* render_app() { return render_.get(); }
    SubApp& insert_render_app();

    // Builds the plug-in now. A unique plug-in whose name is already added is refused (set-up error).
    App& add_plugin(std::unique_ptr<Plugin> p);
    template <std::derived_from<Plugin> P>
    App& add_plugin(P p) {
        return add_plugin(std::unique_ptr<Plugin>(std::make_unique<P>(std::move(p))));
    }
    App& add_plugin(std::string name, void (*f)(App&)) { return add_plugin(std::make_unique<FnPlugin>(std::move(name), f)); }
    // Builds the group's enabled members in order (the builder is emptied).
    App& add_plugins(PluginGroupBuilder& group);
    App& add_plugins(PluginGroupBuilder&& group) { return add_plugins(group); }
    template <class P>
    bool is_plugin_added() const {
        return find_plugin(typeid(P)) != nullptr;
    }
    template <class P>
    P* get_plugin() {
        return static_cast<P*>(find_plugin(typeid(P)));
    }
    std::vector<std::string> plugin_names() const;

    App& add_systems(ScheduleLabel l, SystemConfigs c);
    App& configure_sets(ScheduleLabel l, SetConfigs c);
    App& set_executor(ScheduleLabel l, ExecutorKind k);
    MainScheduleOrder& main_schedule_order();

    template <class M>
    App& add_message() {
        world_->add_message<M>();
        return *this;
    }
    template <class F>
    App& add_observer(std::string name, F f) {
        world_->add_observer(std::move(name), std::move(f));
        return *this;
    }
    template <class F>
    App& add_observer(F f) {
        world_->add_observer(std::move(f));
        return *this;
    }
    template <class S>
    App& init_state(S initial) {
        engine::init_state(*world_, initial);
        return *this;
    }
    template <class R>
    App& insert_resource(R r) {
        world_->insert_resource(std::move(r));
        return *this;
    }
    template <class R>
    App& init_resource() {
        world_->init_resource<R>();
        return *this;
    }
    // Sets the handler of the main world and of the render world.
    App& set_error_handler(ErrorHandler h);
    App& set_runner(std::function<int(App&)> runner);

    // Runs every plug-in's finish / cleanup step once, in build order.
    void finish();
    void cleanup();
    // One frame: start-up schedules first on the first call, then the main schedules, then
    // extraction and the render sub-app.
    void update();
    // The status to leave with when AppExit messages were written since the last call: the first
    // error status among them, else 0.
    std::optional<int> exit_status();
    int run();

    // The default runner: frames back to back until an exit status.
    static int run_loop(App& app);

private:
    Plugin* find_plugin(std::type_index t) const;
    void setup_error(const std::string& what, const std::string& text);

    std::unique_ptr<World> world_;
    std::unique_ptr<SubApp> render_;
    struct Added {
        std::type_index type;
        std::unique_ptr<Plugin> plugin;
    };
    std::vector<Added> plugins_;
    std::function<int(App&)> runner_;
    ErrorHandler handler_;
    MessageCursor exit_cursor_;
    bool finished_ = false, cleaned_ = false, started_ = false;
};

}  // namespace engine

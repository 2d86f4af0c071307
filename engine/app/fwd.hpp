// Forward declarations of the app area.
#pragma once

namespace engine {

class App;
class SubApp;
struct Plugin;
class PluginGroupBuilder;
struct AppExit;
struct MainScheduleOrder;

}  // namespace engine

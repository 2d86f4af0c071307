// Forward declarations of the scene area.
#pragma once

namespace engine {

struct ChildOf;
class Children;
struct Transform;
struct GlobalTransform;
enum class Visibility : unsigned char;
struct InheritedVisibility;
struct ViewVisibility;
struct RenderLayers;
struct Name;

}  // namespace engine

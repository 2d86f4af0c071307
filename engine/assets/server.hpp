// The asset server: sources by scheme, loaders by extension, loads by path on the I/O pool, and the
// load state of every asset it loaded. Finished loads reach their stores in apply(), the frame's
// asset step; a load of a path already loading or loaded (with equal settings) gives the same handle.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/handle.hpp"
#include "engine/assets/io.hpp"
#include "engine/assets/loader.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {

class TaskPool;

enum class LoadState : uint8_t { NotLoaded, Loading, Loaded, Failed };
// The state of an asset together with everything it depends on, recursively.
enum class DependencyLoadState : uint8_t { NotLoaded, Loading, Loaded, Failed };

// Message written when a load fails.
struct AssetLoadFailed {
    UntypedAssetId id;
    std::string path;
    std::string error;
};

namespace detail {
struct AssetTypeInfo {
    std::string name;
    std::shared_ptr<HandleProvider> provider;
    // Moves a finished asset into its store; false when the store refuses it.
    std::function<bool(World&, UntypedAssetId, ErasedAsset&)> insert;
    std::function<void(World&, UntypedAssetId)> loaded_with_dependencies;
};
struct ErasedSettings {
    std::shared_ptr<const void> value;
    TypeIndex type = ~0u;
    bool (*equal)(const void*, const void*) = nullptr;  // null: never equal to another
};
}  // namespace detail

class AssetServer {
public:
    // Loads run on `io`; without a pool they run at once on the thread that asks.
    explicit AssetServer(TaskPool* io = nullptr);
    AssetServer(AssetServer&&) noexcept;
    AssetServer& operator=(AssetServer&&) noexcept;
    ~AssetServer();

    using ReaderFactory = std::function<std::unique_ptr<AssetReader>()>;
    // "embedded" is there from the start.
    void register_source(std::string scheme, ReaderFactory factory);
    bool has_source(std::string_view scheme) const;
    // The files of the "embedded" source.
    EmbeddedAssets& embedded();
    std::shared_ptr<EmbeddedAssets> embedded_shared() const;
    void embed(std::string_view path, std::span<const uint8_t> bytes) { embedded().insert(path, bytes); }

    template <class A, class S>
    void register_loader(std::unique_ptr<AssetLoader<A, S>> loader) {
        register_erased_loader(std::make_unique<detail::TypedLoader<A, S>>(std::move(loader)));
    }
    template <class L>
        requires std::derived_from<L, AssetLoader<typename L::Asset, typename L::Settings>>
    void register_loader(L loader) {
        register_loader<typename L::Asset, typename L::Settings>(std::make_unique<L>(std::move(loader)));
    }
    void register_type(TypeIndex type, detail::AssetTypeInfo info);
    bool knows_type(TypeIndex type) const;

    template <class A>
    Handle<A> load(std::string_view path) {
        return load_erased(path, type_index<A>(), std::nullopt).template typed<A>();
    }
    template <class A, class S>
    Handle<A> load_with_settings(std::string_view path, const std::function<void(S&)>& configure) {
        auto s = std::make_shared<S>();
        if (configure) configure(*s);
        detail::ErasedSettings es{std::shared_ptr<const void>(s), type_index<S>(), nullptr};
        if constexpr (std::equality_comparable<S>)
            es.equal = [](const void* a, const void* b) { return *static_cast<const S*>(a) == *static_cast<const S*>(b); };
        return load_erased(path, type_index<A>(), std::move(es)).template typed<A>();
    }
    // The handle of a path loaded before, while something still holds it.
    template <class A>
    Handle<A> get_handle(std::string_view path) const {
        return find_erased(path, type_index<A>()).template typed<A>();
    }

    LoadState load_state(UntypedAssetId id) const;
    template <class A>
    LoadState load_state(const Handle<A>& h) const {
        return load_state(h.id().untyped());
    }
    DependencyLoadState recursive_dependency_load_state(UntypedAssetId id) const;
    bool is_loaded_with_dependencies(UntypedAssetId id) const {
        return recursive_dependency_load_state(id) == DependencyLoadState::Loaded;
    }
    template <class A>
    bool is_loaded_with_dependencies(const Handle<A>& h) const {
        return is_loaded_with_dependencies(h.id().untyped());
    }
    // Why a load failed.
    std::optional<std::string> load_error(UntypedAssetId id) const;
    std::optional<std::string> path_of(UntypedAssetId id) const;

    // Loads started and not yet applied.
    size_t pending() const;
    // Blocks until no load is running (finished ones still wait for apply()).
    void wait_idle() const;

    // The frame's asset step: finished loads go into their stores, load states move on, failures
    // become AssetLoadFailed messages, dependency states are brought up to date, and the records
    // of assets whose handles all went are dropped.
    void apply(World& world);

    std::shared_ptr<detail::ServerState> state() const { return state_; }

private:
    void register_erased_loader(std::unique_ptr<detail::ErasedLoader> loader);
    UntypedHandle load_erased(std::string_view path, TypeIndex type, std::optional<detail::ErasedSettings> settings);
    UntypedHandle find_erased(std::string_view path, TypeIndex type) const;

    std::shared_ptr<detail::ServerState> state_;
};

}  // namespace engine

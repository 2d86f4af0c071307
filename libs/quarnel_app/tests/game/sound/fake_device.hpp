// A fake output device layer for the backend and device tests: the test decides what the default
// device is, whether building or starting a stream fails, and plays the device's stream thread by
// pulling buffers through the data callback itself.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/game/sound/output/device.hpp"

namespace quarnel_app::sound::output::device::fake {

struct DeviceSetup {
    std::optional<std::string> name = "Fake Speakers";
    std::optional<std::string> id = "fake-0";
    std::optional<OutputConfig> config = OutputConfig{2, 48000, std::pair<std::uint32_t, std::uint32_t>{16, 8192}, SampleFormat::F32};
    std::string config_error = "the configuration is unreadable";
    std::optional<std::string> build_error;
    std::optional<std::string> play_error;
};

class FakeStream final : public PlatformStream {
public:
    FakeStream(StreamConfig config, SampleFormat format, DataCallback data, ErrorCallback error, std::optional<std::string> play_error)
        : config(config), format(format), data(std::move(data)), error(std::move(error)), play_error_(std::move(play_error)) {}
    engine::Result<void> play() override {
        if (play_error_) return engine::fail(*play_error_);
        playing = true;
        return {};
    }
    StreamConfig config;
    SampleFormat format;
    DataCallback data;
    ErrorCallback error;
    bool playing = false;

private:
    std::optional<std::string> play_error_;
};

class FakeDevice final : public PlatformDevice {
public:
    explicit FakeDevice(DeviceSetup setup, class FakeHost* host) : setup(std::move(setup)), host_(host) {}
    engine::Result<std::string> name() const override {
        if (!setup.name) return engine::fail("no name");
        return *setup.name;
    }
    engine::Result<std::string> id() const override {
        if (!setup.id) return engine::fail("no id");
        return *setup.id;
    }
    engine::Result<OutputConfig> default_output_config() const override {
        if (!setup.config) return engine::fail(setup.config_error);
        return *setup.config;
    }
    engine::Result<std::shared_ptr<PlatformStream>> build_output_stream(const StreamConfig& config, SampleFormat format,
                                                                        DataCallback data, ErrorCallback error) override;
    DeviceSetup setup;

private:
    class FakeHost* host_;
};

class FakeHost final : public Host {
public:
    std::shared_ptr<PlatformDevice> default_output_device() override {
        std::lock_guard lock(mutex);
        if (!current) return nullptr;
        return std::make_shared<FakeDevice>(*current, this);
    }
    void set_default(std::optional<DeviceSetup> setup) {
        std::lock_guard lock(mutex);
        current = std::move(setup);
    }
    // The stream built last, while it lives.
    std::shared_ptr<FakeStream> stream() {
        std::lock_guard lock(mutex);
        return last.lock();
    }
    // Plays one data callback of `frames` frames on the live stream; its buffer as T.
    template <class T>
    std::vector<T> pull(std::size_t frames, std::optional<CallbackTiming> timing = std::nullopt) {
        auto s = stream();
        std::vector<T> buffer(frames * (s ? s->config.channels : 2));
        if (s) s->data(std::as_writable_bytes(std::span(buffer)), timing);
        return buffer;
    }

    std::mutex mutex;
    std::optional<DeviceSetup> current = DeviceSetup{};
    std::weak_ptr<FakeStream> last;
    std::vector<StreamConfig> built;  // every stream configuration asked for
    // A layer that keeps the callbacks of a failed build (so the IO operation never comes back).
    bool keep_failed_callbacks = false;
    std::vector<DataCallback> kept;
};

inline engine::Result<std::shared_ptr<PlatformStream>> FakeDevice::build_output_stream(const StreamConfig& config, SampleFormat format,
                                                                                        DataCallback data, ErrorCallback error) {
    std::lock_guard lock(host_->mutex);
    host_->built.push_back(config);
    if (setup.build_error) {
        if (host_->keep_failed_callbacks) host_->kept.push_back(std::move(data));
        return engine::fail(*setup.build_error);
    }
    auto stream = std::make_shared<FakeStream>(config, format, std::move(data), std::move(error), setup.play_error);
    host_->last = stream;
    return stream;
}

}  // namespace quarnel_app::sound::output::device::fake

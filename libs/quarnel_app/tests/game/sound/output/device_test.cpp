/*
 * Checks the layer between the audio device and the mixer, mostly against a fake host. A device is
 * described from the host's default output, a stream is opened on that description, and the
 * stream's data callback pulls stereo floats and converts them to the device's sample format and
 * channel count. Trouble travels the other way: stream errors and the default-device watcher set
 * flags in a shared Notices object, which the tests read back. Sample conversion, chunking and
 * deadline arithmetic are also tested directly, without a host.
 */
#include "quarnel_app/game/sound/output/device.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/log.hpp"
#include "quarnel_app/tests/game/sound/fake_device.hpp"

namespace quarnel_app::sound::output::device {
namespace {

TEST(OutputSampleFormats, ConvertWithSaturationTruncationAndNanAsSilence) {
    constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
    constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();
    // The signed results share one 64-bit type and the unsigned ones another, so a single row can
    // hold the expected value for the different widths.
    struct Case {
        float x;
        std::int64_t i8, i16, i24, i32, i64;
        std::uint64_t u8, u16, u32, u64;
    };
    // Signed results are x times half the range: 0.5 * 128 = 64. Unsigned results are the signed
    // result moved up by half the range: 64 + 128 = 192. The order matters in the last row, where
    // -1.5 is first cut to -1 and then becomes 127; adding 128 before cutting would give 126.
    // Silence in an unsigned format is therefore the midpoint, not 0, and NaN lands there too.
    const Case cases[] = {
        {0.0f, 0, 0, 0, 0, 0, 128, 32768, 2147483648u, 9223372036854775808ull},
        {0.5f, 64, 16384, 4194304, 1073741824, 4611686018427387904, 192, 49152, 3221225472u, 13835058055282163712ull},
        // +1.0 saturates one short of the scale; i24 stays inside 24 bits.
        {1.0f, 127, 32767, 8388607, 2147483647, I64_MAX, 255, 65535, 4294967295u, U64_MAX},
        {-1.0f, -128, -32768, -8388608, -2147483648ll, I64_MIN, 0, 0, 0, 0},
        {2.0f, 127, 32767, 8388607, 2147483647, I64_MAX, 255, 65535, 4294967295u, U64_MAX},
        {-2.0f, -128, -32768, -8388608, -2147483648ll, I64_MIN, 0, 0, 0, 0},
        {INFINITY, 127, 32767, 8388607, 2147483647, I64_MAX, 255, 65535, 4294967295u, U64_MAX},
        {NAN, 0, 0, 0, 0, 0, 128, 32768, 2147483648u, 9223372036854775808ull},
        // -1.5 / 128: truncation goes toward zero (-1, not -2).
        {-0.01171875f, -1, -384, -98304, -25165824, -108086391056891904, 127, 32384, 2122317824u, 9115285645797883904ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Sample<SampleFormat::I8>::from(c.x), c.i8);
        EXPECT_EQ(Sample<SampleFormat::I16>::from(c.x), c.i16);
        EXPECT_EQ(Sample<SampleFormat::I24>::from(c.x), c.i24);
        EXPECT_EQ(Sample<SampleFormat::I32>::from(c.x), c.i32);
        EXPECT_EQ(Sample<SampleFormat::I64>::from(c.x), c.i64);
        EXPECT_EQ(Sample<SampleFormat::U8>::from(c.x), c.u8);
        EXPECT_EQ(Sample<SampleFormat::U16>::from(c.x), c.u16);
        EXPECT_EQ(Sample<SampleFormat::U32>::from(c.x), c.u32);
        EXPECT_EQ(Sample<SampleFormat::U64>::from(c.x), c.u64);
    }
    // Float formats skip the scaling. The F64 result is the float widened, so it is compared with
    // 0.1f cast to double; the double literal 0.1 is a slightly different number.
    EXPECT_EQ(Sample<SampleFormat::F32>::from(-0.25f), -0.25f);
    EXPECT_EQ(Sample<SampleFormat::F64>::from(0.1f), static_cast<double>(0.1f));
}

TEST(OutputSampleFormats, ChannelLayouts) {
    // Two interleaved stereo frames, (0.5, -0.25) and (1, 1). Going down to one channel averages
    // each frame: (0.5 - 0.25) / 2 = 0.125 and (1 + 1) / 2 = 1.
    const std::vector<float> stereo = {0.5f, -0.25f, 1.0f, 1.0f};
    std::vector<float> mono(2);
    write_frames<SampleFormat::F32>(stereo, 2, 1, mono.data());
    EXPECT_EQ(mono, (std::vector<float>{0.125f, 1.0f}));

    // With more device channels than source channels, left and right go to the first two and the
    // other four get silence, which is 128 in U8. The filler 7 would show through if those four
    // were skipped.
    std::vector<std::uint8_t> six(12, 7);
    write_frames<SampleFormat::U8>(stereo, 2, 6, six.data());
    EXPECT_EQ(six, (std::vector<std::uint8_t>{192, 96, 128, 128, 128, 128, 255, 255, 128, 128, 128, 128}));
}

TEST(OutputSampleFormats, SdlServesSixMembersOfTheFamily) {
    struct Case {
        std::uint16_t sdl;
        std::optional<SampleFormat> member;
    };
    // Little-endian and big-endian variants map to the same member, as the family describes the
    // kind of sample and not its byte order. An unknown code gives no member.
    const Case from[] = {
        {AUDIO_S8, SampleFormat::I8},     {AUDIO_U8, SampleFormat::U8},     {AUDIO_S16LSB, SampleFormat::I16},
        {AUDIO_S16MSB, SampleFormat::I16}, {AUDIO_U16LSB, SampleFormat::U16}, {AUDIO_U16MSB, SampleFormat::U16},
        {AUDIO_S32LSB, SampleFormat::I32}, {AUDIO_S32MSB, SampleFormat::I32}, {AUDIO_F32LSB, SampleFormat::F32},
        {AUDIO_F32MSB, SampleFormat::F32}, {0, std::nullopt},
    };
    for (const auto& c : from) EXPECT_EQ(from_sdl_format(c.sdl), c.member) << c.sdl;
    // The way back yields the machine's own byte order, since the conversion writes native values.
    // Members without an SDL counterpart give nothing, so a caller has to handle the empty result.
    const std::pair<SampleFormat, std::optional<std::uint16_t>> to[] = {
        {SampleFormat::I8, AUDIO_S8},      {SampleFormat::U8, AUDIO_U8},      {SampleFormat::I16, AUDIO_S16SYS},
        {SampleFormat::U16, AUDIO_U16SYS}, {SampleFormat::I32, AUDIO_S32SYS}, {SampleFormat::F32, AUDIO_F32SYS},
        {SampleFormat::I24, std::nullopt}, {SampleFormat::I64, std::nullopt}, {SampleFormat::U24, std::nullopt},
        {SampleFormat::U32, std::nullopt}, {SampleFormat::U64, std::nullopt}, {SampleFormat::F64, std::nullopt},
    };
    for (const auto& [member, sdl] : to) EXPECT_EQ(to_sdl_format(member), sdl) << format_name(member);
}

TEST(OutputDataCallback, LongBuffersGoInChunksOfAtMost8192Frames) {
    struct Call {
        std::uint32_t frames;
        std::uint64_t deadline;
        std::size_t slice;
    };
    auto calls = std::make_shared<std::vector<Call>>();
    Callback cb;
    cb.io = [calls](std::span<float> out, std::uint32_t frames, std::uint64_t deadline) {
        calls->push_back({frames, deadline, out.size()});
        std::fill(out.begin(), out.end(), 0.5f);
    };
    // The starting value differs from the buffer served below, so the later check proves that the
    // callback stored a new count.
    cb.frames = std::make_shared<std::atomic<std::uint32_t>>(512);
    cb.channels = 2;
    cb.sample_rate = 48000;

    // 20000 samples at two channels are 10000 frames, which split into 8192 and 1808.
    std::vector<std::int16_t> buffer(2 * 10000, 1);
    serve<SampleFormat::I16>(cb, buffer, 1'000'000);
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ((*calls)[0].frames, 8192u);
    EXPECT_EQ((*calls)[0].slice, 2u * 8192);
    EXPECT_EQ((*calls)[0].deadline, 1'000'000u);
    EXPECT_EQ((*calls)[1].frames, 1808u);
    // A later chunk plays later, so its deadline moves on by the duration of the frames before it:
    // 8192 frames at 48000 Hz are 170666666 ns, giving 171666666. The division truncates, and
    // multiplying first keeps the precision.
    EXPECT_EQ((*calls)[1].deadline, 1'000'000u + 8192ull * 1'000'000'000 / 48000);
    // The stored count is that of the whole device buffer, not of the last chunk's 1808 frames.
    EXPECT_EQ(cb.frames->load(), 10000u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::int16_t s) { return s == 16384; }));

    // Without a deadline every chunk goes without one.
    calls->clear();
    serve<SampleFormat::I16>(cb, buffer, 0);
    // Zero means that no deadline is known. It must stay zero for the second chunk; adding the
    // 170666666 ns offset would turn it into a false instant.
    EXPECT_EQ((*calls)[1].deadline, 0u);

    // A buffer shorter than one frame is left alone and reads nothing.
    calls->clear();
    // One sample is half of a stereo frame, so there are no whole frames to serve. The sample
    // keeps its 9 and the frame count keeps the 10000 of the earlier call.
    std::vector<std::int16_t> short_buffer(1, 9);
    serve<SampleFormat::I16>(cb, short_buffer, 5);
    EXPECT_TRUE(calls->empty());
    EXPECT_EQ(short_buffer[0], 9);
    EXPECT_EQ(cb.frames->load(), 10000u);
}

TEST(OutputDataCallback, DeadlineFromTheCallbackInstants) {
    constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::optional<CallbackTiming> timing;
        std::uint64_t now, expected;
    };
    // The deadline is the local time plus the distance from callback to playback: 100 + (80 - 50)
    // = 130. A distance of zero is valid and gives the current time itself. Missing timing, a
    // negative distance and a sum past the 64-bit limit give 0; wrapping around would have
    // produced 4 in the last case.
    const Case cases[] = {
        {std::nullopt, 100, 0},
        {CallbackTiming{50, 80}, 100, 130},
        {CallbackTiming{50, 50}, 100, 100},
        {CallbackTiming{80, 50}, 100, 0},  // playback before the callback
        {CallbackTiming{0, 10}, MAX - 5, 0},  // overflow
    };
    for (const auto& c : cases) EXPECT_EQ(callback_deadline(c.timing, c.now), c.expected);
}

TEST(OutputDevice, DescribesOrRefusesTheDefault) {
    using Range = std::pair<std::uint32_t, std::uint32_t>;
    struct Case {
        const char* what;
        std::optional<fake::DeviceSetup> setup;
        std::string error;  // empty: described
        Device::BufferRange range{};
        bool has_range = false;
        std::string name = "Fake Speakers";
    };
    // Builds a row from the default fake setup with one edit applied, so a row states just what
    // differs from a healthy device.
    auto with = [](auto edit) {
        fake::DeviceSetup setup;
        edit(setup);
        return std::optional(setup);
    };
    // The sample rate limits are inclusive: 8000 and 384000 pass, 7999 and 384001 do not. A buffer
    // range of 0..0 is lifted to 1..1 so that a zero-frame buffer cannot be asked for. A missing
    // or inverted range is not an error; it becomes 1..4294967295 with has_buffer_range false. The
    // unnamed device is given a bad rate as well, so that its substitute name shows in the error
    // text.
    const Case cases[] = {
        {"none", std::nullopt, "no default output device"},
        {"8 kHz", with([](auto& s) { s.config->sample_rate = 8000; }), "", {16, 8192}, true},
        {"384 kHz", with([](auto& s) { s.config->sample_rate = 384000; }), "", {16, 8192}, true},
        {"7999 Hz", with([](auto& s) { s.config->sample_rate = 7999; }), "device Fake Speakers reports an absurd sample rate 7999"},
        {"384001 Hz", with([](auto& s) { s.config->sample_rate = 384001; }), "device Fake Speakers reports an absurd sample rate 384001"},
        {"no channels", with([](auto& s) { s.config->channels = 0; }), "device Fake Speakers reports zero output channels"},
        {"range 0..0", with([](auto& s) { s.config->buffer_range = Range{0, 0}; }), "", {1, 1}, true},
        {"no range", with([](auto& s) { s.config->buffer_range.reset(); }), "", {1, 4294967295u}, false},
        {"inverted range", with([](auto& s) { s.config->buffer_range = Range{4800, 960}; }), "", {1, 4294967295u}, false},
        {"no name", with([](auto& s) { s.name.reset(); s.config->sample_rate = 7; }),
         "device unnamed output device reports an absurd sample rate 7"},
        {"no config", with([](auto& s) { s.config.reset(); }),
         "default output config for Fake Speakers: the configuration is unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakeHost host;
        host.set_default(c.setup);
        auto device = default_output(host);
        if (!c.error.empty()) {
            ASSERT_FALSE(device);
            EXPECT_EQ(device.error().to_string(), c.error);
            continue;
        }
        ASSERT_TRUE(device) << device.error().to_string();
        EXPECT_EQ(device->name, c.name);
        EXPECT_EQ(device->buffer_range, c.range);
        EXPECT_EQ(device->has_buffer_range, c.has_range);
        EXPECT_EQ(device->device_latency_frames(), 0u);
    }

    fake::FakeHost host;
    // An id is optional: a device without one is still described, and whoever compares devices has
    // to fall back on something else.
    host.set_default(with([](auto& s) { s.id.reset(); }));
    EXPECT_EQ(default_output(host)->id, std::nullopt);
    host.set_default(fake::DeviceSetup{});
    EXPECT_EQ(default_output(host)->id, "fake-0");
}

TEST(OutputStream, OpensWithTheClampedBufferOrRefuses) {
    using Range = std::pair<std::uint32_t, std::uint32_t>;
    struct Case {
        const char* what;
        std::optional<Range> range;
        SampleFormat format = SampleFormat::F32;
        std::optional<std::string> build_error, play_error;
        std::string error;
        std::optional<std::uint32_t> fixed = std::nullopt;
        std::uint32_t frames = 0;
    };
    // The request is 512 frames. A range of 960..4800 raises it to 960, and 16..8192 leaves it
    // alone. Without a range no fixed size is passed to the host, and 512 serves as the frame
    // count until a callback reports the real one. U24 is refused at opening, although the device
    // itself can be described.
    const Case cases[] = {
        {"range 960..4800", Range{960, 4800}, SampleFormat::F32, {}, {}, "", 960, 960},
        {"inside the range", Range{16, 8192}, SampleFormat::I16, {}, {}, "", 512, 512},
        {"no range", std::nullopt, SampleFormat::F32, {}, {}, "", std::nullopt, 512},
        {"u24", Range{16, 8192}, SampleFormat::U24, {}, {}, "device Fake Speakers wants sample format u24"},
        {"build fails", Range{16, 8192}, SampleFormat::F32, "busy", {}, "opening an output stream on Fake Speakers: busy"},
        {"start fails", Range{16, 8192}, SampleFormat::F32, {}, "stalled", "starting the output stream: stalled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakeHost host;
        fake::DeviceSetup setup;
        setup.config->buffer_range = c.range;
        setup.config->sample_format = c.format;
        setup.build_error = c.build_error;
        setup.play_error = c.play_error;
        host.set_default(setup);
        auto device = default_output(host);
        ASSERT_TRUE(device);
        auto stream = Stream::open(*device, 512, std::make_shared<Notices>(), [](std::span<float> out, std::uint32_t, std::uint64_t) {
            std::fill(out.begin(), out.end(), 0.0f);
        });
        if (!c.error.empty()) {
            ASSERT_FALSE(stream);
            EXPECT_EQ(stream.error().to_string(), c.error);
            continue;
        }
        ASSERT_TRUE(stream) << stream.error().to_string();
        ASSERT_EQ(host.built.size(), 1u);
        EXPECT_EQ(host.built[0].fixed_buffer_frames, c.fixed);
        EXPECT_EQ(stream->buffer_frames(), c.frames);
        EXPECT_TRUE(host.stream()->playing);
    }
}

TEST(OutputStream, DataCallbackConvertsPulledSamplesAndTracksFrames) {
    fake::FakeHost host;
    fake::DeviceSetup setup;
    setup.config->channels = 1;
    setup.config->sample_format = SampleFormat::U8;
    host.set_default(setup);
    auto device = default_output(host);
    ASSERT_TRUE(device);
    auto stream = Stream::open(*device, 512, std::make_shared<Notices>(), [](std::span<float> out, std::uint32_t, std::uint64_t) {
        // The callback is handed interleaved stereo even though the device has one channel. Each
        // frame (1, 0) averages to 0.5, which is 192 in U8.
        for (std::size_t i = 0; i < out.size(); i += 2) {
            out[i] = 1.0f;
            out[i + 1] = 0.0f;
        }
    });
    ASSERT_TRUE(stream);
    EXPECT_EQ(host.pull<std::uint8_t>(3), (std::vector<std::uint8_t>{192, 192, 192}));
    // The size the device really asked for, 3 frames, replaces the 512 given at opening.
    EXPECT_EQ(stream->buffer_frames(), 3u);
}

TEST(OutputStream, ErrorsRaiseLostOrAreLoggedOncePerStream) {
    fake::FakeHost host;
    auto device = default_output(host);
    ASSERT_TRUE(device);
    auto notices = std::make_shared<Notices>();
    auto stream = Stream::open(*device, 512, notices, [](std::span<float>, std::uint32_t, std::uint64_t) {});
    ASSERT_TRUE(stream);
    // The recent log lines are shared by the whole process, so they are emptied first to keep
    // other tests out of the counts.
    engine::log::clear_recent();
    auto fake_stream = host.stream();
    // The first ordinary error is logged and the stream goes on; the second is swallowed, so a
    // stream that stumbles repeatedly cannot flood the log. Losing the device is handled apart
    // from that limit: it still logs its line and raises the notice.
    fake_stream->error(StreamError{StreamError::Kind::Other, "an under-run"});
    fake_stream->error(StreamError{StreamError::Kind::Other, "an over-run"});
    EXPECT_FALSE(notices->lost);
    fake_stream->error(StreamError{StreamError::Kind::DeviceNotAvailable, "unplugged"});
    EXPECT_TRUE(notices->lost);
    const auto lines = engine::log::recent();
    auto count = [&](std::string_view text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("audio: output stream reported an under-run (stream kept)"), 1);
    EXPECT_EQ(count("over-run"), 0);
    EXPECT_EQ(count("audio: output stream lost (unplugged)"), 1);
}

TEST(OutputDeviceWatcher, RaisesOneNoticeHalfASecondAfterArming) {
    struct Case {
        const char* what;
        bool watched_has_id;
        std::optional<fake::DeviceSetup> next;
        bool lost = false, default_changed = false, rate_changed = false;
    };
    auto with = [](auto edit) {
        fake::DeviceSetup setup;
        edit(setup);
        return std::optional(setup);
    };
    // Identity goes by id when the watched device had one, and by name otherwise. That is why a
    // renamed device with the same id raises nothing, and why a new id goes unnoticed when there
    // was none to compare. An unreadable name or configuration is not taken as a change.
    const Case cases[] = {
        {"unchanged", true, fake::DeviceSetup{}},
        {"gone", true, std::nullopt, true},
        {"other id, same name", true, with([](auto& s) { s.id = "fake-1"; }), false, true},
        {"same id, other name", true, with([](auto& s) { s.name = "Renamed"; })},
        {"no id: other id, same name", false, with([](auto& s) { s.id = "fake-1"; })},
        {"no id: other name", false, with([](auto& s) { s.name = "Headphones"; }), false, true},
        {"no id: name unreadable", false, with([](auto& s) { s.name.reset(); })},
        {"other rate", true, with([](auto& s) { s.config->sample_rate = 44100; }), false, false, true},
        {"config unreadable", true, with([](auto& s) { s.config.reset(); })},
    };
    struct Armed {
        std::shared_ptr<fake::FakeHost> host = std::make_shared<fake::FakeHost>();
        std::shared_ptr<Notices> notices = std::make_shared<Notices>();
        std::optional<Listeners> listeners;
    };
    // The cases are armed together and wait side by side, so the sleeps below are paid once and
    // not once per row.
    std::vector<Armed> armed(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        fake::DeviceSetup watched;
        if (!cases[i].watched_has_id) watched.id.reset();
        armed[i].host->set_default(watched);
        auto device = default_output(*armed[i].host);
        ASSERT_TRUE(device);
        armed[i].listeners.emplace(Listeners::arm(armed[i].host, *device, armed[i].notices));
        EXPECT_TRUE(armed[i].listeners->watching());
        // The default is swapped after arming, so the watcher holds the old description and meets
        // the new device at its first look.
        armed[i].host->set_default(cases[i].next);
    }
    // The first look comes half a second after arming.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (auto& a : armed) EXPECT_FALSE(a.notices->lost || a.notices->default_changed || a.notices->rate_changed);
    // 300 + 450 = 750 ms since arming, well past the first look at 500 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(armed[i].notices->lost, cases[i].lost);
        EXPECT_EQ(armed[i].notices->default_changed, cases[i].default_changed);
        EXPECT_EQ(armed[i].notices->rate_changed, cases[i].rate_changed);
    }
    // A watcher that raised a notice has ended: a later change raises nothing more.
    armed[2].host->set_default(std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(550));
    EXPECT_FALSE(armed[2].notices->lost);
}

}  // namespace
}  // namespace quarnel_app::sound::output::device

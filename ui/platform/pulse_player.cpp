#include "ui/platform/pulse_player.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <algorithm>
#include <vector>

namespace velorn {
namespace {

// One pass of the client's event loop waits at most this long, microseconds.
constexpr int kSliceMicroseconds = 5000;

bool contextSettled(pa_context* context) {
  const pa_context_state_t state = pa_context_get_state(context);
  return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

bool streamSettled(pa_stream* stream) {
  const pa_stream_state_t state = pa_stream_get_state(stream);
  return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
}

bool streamFailed(pa_stream* stream) {
  return !PA_STREAM_IS_GOOD(pa_stream_get_state(stream));
}

// Disconnects and releases a stream, and cancels an operation still pending
// on it, whose callback would otherwise reach a finished play().
struct StreamGuard {
  pa_stream* stream = nullptr;
  pa_operation* drain = nullptr;
  ~StreamGuard() { release(); }
  void release() {
    if (drain) {
      if (pa_operation_get_state(drain) == PA_OPERATION_RUNNING) pa_operation_cancel(drain);
      pa_operation_unref(drain);
    }
    if (stream) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    drain = nullptr;
    stream = nullptr;
  }
};

}  // namespace

PulsePlayer::PulsePlayer(std::function<void()> whileWaiting)
    : whileWaiting_(std::move(whileWaiting)) {}

PulsePlayer::~PulsePlayer() {
  disconnect();
}

bool PulsePlayer::runUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    if (pa_mainloop_prepare(loop_, kSliceMicroseconds) < 0 || pa_mainloop_poll(loop_) < 0 ||
        pa_mainloop_dispatch(loop_) < 0) {
      return false;
    }
    if (whileWaiting_) whileWaiting_();
  }
  return true;
}

bool PulsePlayer::connect() {
  if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
  disconnect();  // a connection the server has dropped is made anew
  loop_ = pa_mainloop_new();
  if (!loop_) return false;
  context_ = pa_context_new(pa_mainloop_get_api(loop_), "Velorn");
  // No server is started on our behalf: without one the speller stays silent.
  if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      !runUntil([this] { return contextSettled(context_); }, Clock::now() + kConnectTimeout) ||
      pa_context_get_state(context_) != PA_CONTEXT_READY) {
    disconnect();
    return false;
  }
  return true;
}

void PulsePlayer::disconnect() {
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (loop_) {
    pa_mainloop_free(loop_);
    loop_ = nullptr;
  }
}

bool PulsePlayer::play(SoundSource& sound) {
  if (unavailable_) return false;
  if (!connect()) {
    unavailable_ = true;
    return false;
  }
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(sound.sampleRate()),
                                    static_cast<std::uint8_t>(std::min(sound.channels(), 255))};
  if (!pa_sample_spec_valid(&sampleFormat) ||
      sound.channels() > static_cast<int>(PA_CHANNELS_MAX)) {
    return false;
  }
  const Clock::time_point deadline =
      Clock::now() + kConnectTimeout + std::chrono::milliseconds(sound.durationMs()) + kMargin;

  // A server that let a sound run out of time is not asked again by this
  // player: the rest of the spelling would wait as long for every sound.
  const auto fail = [&] {
    if (Clock::now() >= deadline) unavailable_ = true;
    return false;
  };

  StreamGuard guard;
  guard.stream = pa_stream_new(context_, "Velorn speller", &sampleFormat, nullptr);
  if (!guard.stream ||
      pa_stream_connect_playback(guard.stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                 nullptr) < 0 ||
      !runUntil([&] { return streamSettled(guard.stream); }, deadline) ||
      streamFailed(guard.stream)) {
    guard.release();  // before the connection it belongs to
    disconnect();     // tried anew with the next sound
    return fail();
  }

  const std::size_t frameBytes =
      sizeof(std::int16_t) * static_cast<std::size_t>(sampleFormat.channels);
  std::vector<std::int16_t> buffer;
  for (;;) {
    const auto room = [&] { return pa_stream_writable_size(guard.stream) / frameBytes; };
    if (!runUntil([&] { return streamFailed(guard.stream) || room() > 0; }, deadline) ||
        streamFailed(guard.stream)) {
      return fail();
    }
    const std::size_t frames = room();
    buffer.resize(frames * sampleFormat.channels);
    const std::size_t got = sound.read(buffer.data(), frames);
    if (got == 0) break;
    if (pa_stream_write(guard.stream, buffer.data(), got * frameBytes, nullptr, 0,
                        PA_SEEK_RELATIVE) < 0) {
      return false;
    }
  }

  // The drain ends when the server has played the last sample.
  bool drained = false;
  guard.drain = pa_stream_drain(
      guard.stream, [](pa_stream*, int, void* flag) { *static_cast<bool*>(flag) = true; },
      &drained);
  if (!guard.drain || !runUntil([&] { return drained || streamFailed(guard.stream); }, deadline)) {
    return fail();
  }
  return drained;
}

}  // namespace velorn

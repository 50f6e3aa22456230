#pragma once

#include <chrono>
#include <functional>

#include "ui/platform/sound_source.h"

struct pa_mainloop;
struct pa_context;

namespace velorn {

// Plays sounds on the PulseAudio server of the session (PipeWire's serves
// the same protocol), one at a time, each to its last sample: play() returns
// once the server reports the stream drained. Every wait is bounded: the
// connection by kConnectTimeout, a sound by its own length plus kMargin, so a
// stuck server cannot hold the window for ever. With no server, or after a
// sound that ran out of time, play() returns false at once, for this and every
// later sound of this player.
class PulsePlayer {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{1500};
  static constexpr std::chrono::milliseconds kMargin{2000};

  // `whileWaiting` runs every few milliseconds while a sound plays, so that
  // the window can paint meanwhile.
  explicit PulsePlayer(std::function<void()> whileWaiting = {});
  ~PulsePlayer();
  PulsePlayer(const PulsePlayer&) = delete;
  PulsePlayer& operator=(const PulsePlayer&) = delete;

  // True when the sound was played to its end.
  bool play(SoundSource& sound);

 private:
  using Clock = std::chrono::steady_clock;
  bool connect();
  void disconnect();
  // Runs the client's event loop until `done` or `deadline`; false at the deadline
  // or when the loop fails.
  bool runUntil(const std::function<bool()>& done, Clock::time_point deadline);

  std::function<void()> whileWaiting_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool unavailable_ = false;
};

}  // namespace velorn

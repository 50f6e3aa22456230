#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace velorn::testing {

// A PulseAudio server of the test's own: a null sink in a private runtime
// folder, with a silent low-latency stream that keeps the sink running (a
// null sink left idle renders in blocks of about 2 s), and a recorder on the
// sink's monitor. PULSE_SERVER points this process at it while it lives.
class SoundServer {
 public:
  static constexpr int kRecordRate = 22050;  // Hz, mono, 16-bit

  SoundServer();
  ~SoundServer();
  // Empty when the server runs; else why it could not start.
  const std::string& failure() const { return failure_; }

  // A server that stops answering, and one that answers again.
  void freeze();
  void thaw();

  void startRecording();
  // Stops the recorder and returns what the sink played meanwhile.
  std::vector<std::int16_t> stopRecording();

 private:
  TempDir dir_;
  std::string server_;
  std::string failure_;
  std::string previousServer_;
  bool hadServer_ = false;
  std::unique_ptr<ChildProcess> daemon_, keepBusy_, recorder_;
};

// A stretch of the recording where something sounds.
struct HeardSound {
  double startMs = 0;
  double lengthMs = 0;
  double frequencyHz = 0;  // from the zero crossings
};
// The sounds in a recording, in order: stretches louder than `threshold`,
// with silences shorter than `bridgeMs` counted as inside one sound.
std::vector<HeardSound> FindSounds(const std::vector<std::int16_t>& samples, int rate,
                                   int threshold = 1000, double bridgeMs = 10);

}  // namespace velorn::testing

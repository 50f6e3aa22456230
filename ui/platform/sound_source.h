#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace velorn {

// 16-bit PCM frames of one sound, read in pieces so that a long file never
// sits in memory whole.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;
  // The number of frames the sound holds (a frame is one sample per channel).
  virtual std::int64_t frames() const = 0;
  // Reads up to `count` frames into `out` (count * channels() samples); 0 at the end.
  virtual std::size_t read(std::int16_t* out, std::size_t count) = 0;

  // The length in milliseconds, rounded up.
  std::int64_t durationMs() const {
    return sampleRate() > 0 ? (frames() * 1000 + sampleRate() - 1) / sampleRate() : 0;
  }
};

// The sound in a file, in any encoding libsndfile decodes (PCM of any width,
// float, mu-law, A-law, IMA and MS ADPCM, GSM, FLAC, ...), at its own rate and
// channel count. Nothing when the file cannot be decoded: missing, not a sound
// (a text file named A.wav), cut inside its header, or no frame readable. A
// file cut inside its data gives the frames it still holds.
std::unique_ptr<SoundSource> OpenSoundFile(const std::filesystem::path& path);

// The program's own default sound when default.wav is missing or unreadable:
// the same short beep, 120 ms of 880 Hz, mono 16 kHz.
std::unique_ptr<SoundSource> DefaultBeep();

}  // namespace velorn

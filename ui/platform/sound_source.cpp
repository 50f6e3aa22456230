/*
 * Gives sounds as 16-bit frames from two places, a decoded file or a beep computed in memory,
 * behind one read interface. OpenSoundFile hands the libsndfile handle to its source object first
 * and judges the header afterwards, so each later early return also closes the file. Callers pull
 * frames until read() gives 0; each source keeps its own position, and the interface has no
 * rewind.
 */
#include "ui/platform/sound_source.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorn {
namespace {

class SndfileSource : public SoundSource {
 public:
  SndfileSource(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}
  ~SndfileSource() override { sf_close(file_); }
  SndfileSource(const SndfileSource&) = delete;
  SndfileSource& operator=(const SndfileSource&) = delete;

  int sampleRate() const override { return info_.samplerate; }
  int channels() const override { return info_.channels; }
  std::int64_t frames() const override { return info_.frames; }
  std::size_t read(std::int16_t* out, std::size_t count) override {
    const sf_count_t got = sf_readf_short(file_, out, static_cast<sf_count_t>(count));
    // sf_count_t is signed: without this test a negative result would turn into a huge size.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

 private:
  SNDFILE* file_;
  SF_INFO info_;
};

class MemorySource : public SoundSource {
 public:
  MemorySource(int sampleRate, std::vector<std::int16_t> samples)
      : sampleRate_(sampleRate), samples_(std::move(samples)) {}
  int sampleRate() const override { return sampleRate_; }
  int channels() const override { return 1; }
  std::int64_t frames() const override { return static_cast<std::int64_t>(samples_.size()); }
  std::size_t read(std::int16_t* out, std::size_t count) override {
    // position_ never passes samples_.size(), so the subtraction cannot wrap. With 1920 samples,
    // reads of 1000 give 1000, 920 and then 0. The sound is mono, so frames and samples are the
    // same count.
    const std::size_t n = std::min(count, samples_.size() - position_);
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), n, out);
    position_ += n;
    return n;
  }

 private:
  int sampleRate_;
  std::vector<std::int16_t> samples_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<SoundSource> OpenSoundFile(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return nullptr;
  auto source = std::make_unique<SndfileSource>(file, info);
  if (info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0) return nullptr;
  // A header that promises frames no decoder can deliver is no sound either.
  std::vector<std::int16_t> probe(static_cast<std::size_t>(info.channels));
  // The probe used up one frame, so the file goes back to frame 0; otherwise the sound would start
  // one frame late.
  if (source->read(probe.data(), 1) != 1 || sf_seek(file, 0, SEEK_SET) != 0) return nullptr;
  return source;
}

std::unique_ptr<SoundSource> DefaultBeep() {
  // The shape of default.wav: 880 Hz at half scale, 2 ms rise, held to 92 ms,
  // then a fast decay (3 ms time constant) to the end at 120 ms.
  constexpr int kRate = 16000;        // Hz
  constexpr double kFrequency = 880;  // Hz
  constexpr double kRiseMs = 2, kHoldMs = 92, kDecayMs = 3, kLengthMs = 120;
  constexpr double kAmplitude = 0.5 * 32767;
  // 16000 * 120 / 1000 = 1920 frames.
  constexpr int kFrames = static_cast<int>(kRate * kLengthMs / 1000);
  std::vector<std::int16_t> samples(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double ms = 1000.0 * i / kRate;
    // Sample 16 lies at 1 ms and gets 0.5, sample 32 at 2 ms gets 1, and at 95 ms, one time
    // constant into the decay, about 0.37 is left.
    const double envelope = ms < kRiseMs   ? ms / kRiseMs
                            : ms < kHoldMs ? 1.0
                                           : std::exp(-(ms - kHoldMs) / kDecayMs);
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(
        kAmplitude * envelope * std::sin(2 * std::numbers::pi * kFrequency * i / kRate)));
  }
  return std::make_unique<MemorySource>(kRate, std::move(samples));
}

}  // namespace velorn

/*
 * Runs a throwaway PulseAudio daemon with a null sink, records what that sink plays, and measures
 * the sounds in the recording. The constructor starts the daemon, polls until the sink is listed,
 * then points PULSE_SERVER at it and starts the silent stream; on failure it leaves a reason in
 * failure_ instead of throwing. startRecording writes raw samples to a file in the temporary
 * directory, stopRecording ends the recorder and decodes that file, and FindSounds works on the
 * decoded samples alone.
 */
#include "sound_server.h"

#include <signal.h>
#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "files.h"

namespace velorn::testing {
namespace {

using namespace std::chrono_literals;

std::string shellQuote(const std::string& text) {
  return "'" + text + "'";
}

}  // namespace

SoundServer::SoundServer() {
  for (const char* tool : {"pulseaudio", "pactl", "pacat", "parec"}) {
    if (!ProgramInstalled(tool)) {
      failure_ = std::string(tool) + " is not installed (Debian: pulseaudio, pulseaudio-utils)";
      return;
    }
  }
  // XDG_RUNTIME_DIR has to be accessible to its owner alone, so the permissions are set before the
  // daemon sees the folder.
  const auto runtime = dir_ / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(dir_ / "home");
  const auto socket = dir_ / "native";
  server_ = "unix:" + socket.string();
  // Its own runtime, state and home folders: nothing of a real session is
  // touched. As root it warns that it is meant for users, and runs.
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{
          "pulseaudio", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "-n",
          "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
          "--load=module-null-sink sink_name=rec",
          "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()},
      std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime.string()},
                                         {"HOME", (dir_ / "home").string()},
                                         {"PULSE_RUNTIME_PATH", (runtime / "pulse").string()},
                                         {"PULSE_STATE_PATH", (dir_ / "state").string()}},
      dir_ / "pulseaudio.log");
  const std::string probe =
      "PULSE_SERVER=" + shellQuote(server_) + " timeout 5 pactl list short sinks 2>/dev/null";
  // A started process does not answer yet, so the probe repeats for up to 8 s until the sink's
  // name shows up; its own timeout keeps one hanging pactl from using up the wait.
  if (!WaitFor([&] { return CaptureCommand(probe).find("rec") != std::string::npos; }, 8000ms)) {
    failure_ = "pulseaudio did not start: " + ReadBytes(dir_ / "pulseaudio.log");
    return;
  }
  // Read before setenv overwrites it. The flag tells a variable that was set but empty from one
  // that was not set.
  if (const char* previous = std::getenv("PULSE_SERVER")) {
    hadServer_ = true;
    previousServer_ = previous;
  }
  setenv("PULSE_SERVER", server_.c_str(), 1);
  keepBusy_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"pacat", "--playback", "--server=" + server_, "--device=rec",
                               "--latency-msec=20", "--raw", "--format=s16le", "--rate=22050",
                               "--channels=1", "/dev/zero"},
      std::map<std::string, std::string>{}, dir_ / "pacat.log");
}

SoundServer::~SoundServer() {
  // A stopped process does not act on an ordinary termination signal until it is continued, so the
  // daemon is thawed first. Its clients then end before it does.
  thaw();
  recorder_.reset();
  keepBusy_.reset();
  daemon_.reset();
  if (!server_.empty()) {
    if (hadServer_) {
      setenv("PULSE_SERVER", previousServer_.c_str(), 1);
    } else {
      unsetenv("PULSE_SERVER");
    }
  }
}

void SoundServer::freeze() {
  // SIGSTOP leaves the process and its sockets in place, so clients see a server that hangs, not
  // one that is gone.
  if (daemon_) daemon_->signal(SIGSTOP);
}

void SoundServer::thaw() {
  if (daemon_) daemon_->signal(SIGCONT);
}

void SoundServer::startRecording() {
  recorder_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"parec", "--server=" + server_, "--device=rec.monitor",
                               "--latency-msec=10", "--raw", "--format=s16le",
                               "--rate=" + std::to_string(kRecordRate), "--channels=1",
                               (dir_ / "recording.raw").string()},
      std::map<std::string, std::string>{}, dir_ / "parec.log");
  // Recording has begun once the file grows.
  WaitFor(
      [&] {
        // While the file does not exist, file_size returns the largest value of its type, which is
        // above 0; the error check after it is what rejects that case.
        std::error_code error;
        return std::filesystem::file_size(dir_ / "recording.raw", error) > 0 && !error;
      },
      3000ms);
}

std::vector<std::int16_t> SoundServer::stopRecording() {
  if (recorder_) recorder_->stop(SIGINT);
  recorder_.reset();
  const std::string bytes = ReadBytes(dir_ / "recording.raw");
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Low byte first, as s16le has it. The casts to unsigned char prevent sign extension of the
    // low byte: 0x18 0xFC gives 0xFC18, which is -1000.
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return samples;
}

std::vector<HeardSound> FindSounds(const std::vector<std::int16_t>& samples, int rate,
                                   int threshold, double bridgeMs) {
  std::vector<HeardSound> sounds;
  // In samples, rounded down: 10 ms at 22050 Hz gives 220.
  const auto bridge = static_cast<std::size_t>(bridgeMs * rate / 1000);
  std::size_t i = 0;
  while (i < samples.size()) {
    if (std::abs(samples[i]) < threshold) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    std::size_t last = i;
    // Runs on until more than `bridge` samples have passed since the last loud one, so `last` ends
    // on the final loud sample and the trailing silence is left out.
    for (; i < samples.size() && i - last <= bridge; ++i) {
      if (std::abs(samples[i]) >= threshold) last = i;
    }
    int crossings = 0;
    for (std::size_t k = begin + 1; k <= last; ++k) {
      if ((samples[k - 1] < 0) != (samples[k] < 0)) ++crossings;
    }
    const double lengthMs = static_cast<double>(last + 1 - begin) * 1000 / rate;
    // A full wave crosses zero twice: 88 crossings in 100 ms give 88 / 2 / 0.1 = 440 Hz.
    sounds.push_back(
        {static_cast<double>(begin) * 1000 / rate, lengthMs, crossings / 2.0 / (lengthMs / 1000)});
    i = last + 1;
  }
  return sounds;
}

}  // namespace velorn::testing

// Start-up to the first painted window: Velorn against a trivial Qt window,
// on the X display of $DISPLAY (a window manager should run there: the
// client window is recognised by its reparenting into a frame).
//   bench_first_paint ROUNDS VELORN TRIVIAL
// Each round starts both programs in turn (the order alternates) in an empty
// folder and takes the time from fork until the program's first drawing
// into its window, as the X server's damage extension reports it. The
// medians and their ratio are printed; goal: ratio at most 1.2.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double firstPaintMs(Display* display, int damageEvent, const char* program,
                    const std::filesystem::path& folder) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);  // drop what came before
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  double ms = -1;
  Damage damage = 0;
  while (ms < 0) {
    if (Clock::now() - start > std::chrono::seconds(20)) break;
    if (XPending(display) == 0) {
      pollfd wait{ConnectionNumber(display), POLLIN, 0};
      poll(&wait, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == ReparentNotify && event.xreparent.parent != root && damage == 0) {
      // The window manager takes the new top-level window into its frame
      // before it is mapped: its drawings from now on are the program's.
      damage = XDamageCreate(display, event.xreparent.window, XDamageReportNonEmpty);
      XSync(display, False);
    } else if (event.type == damageEvent + XDamageNotify) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
  }
  if (damage != 0) XDamageDestroy(display, damage);
  XSelectInput(display, root, NoEventMask);
  XSync(display, True);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return ms;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ROUNDS VELORN TRIVIAL\n", argv[0]);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  int damageEvent = 0;
  int damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "the X server has no damage extension\n");
    return 1;
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velorn-first-paint-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string paths[2] = {std::filesystem::absolute(argv[2]).string(),
                                std::filesystem::absolute(argv[3]).string()};
  const char* programs[2] = {paths[0].c_str(), paths[1].c_str()};
  std::vector<double> times[2];
  // One unmeasured start each: the files into the page cache.
  for (const char* program : programs) firstPaintMs(display, damageEvent, program, folder);
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      const int which = round % 2 ? 1 - k : k;
      const double ms = firstPaintMs(display, damageEvent, programs[which], folder);
      if (ms < 0) {
        std::fprintf(stderr, "%s painted no window\n", programs[which]);
        return 1;
      }
      times[which].push_back(ms);
    }
  }
  std::filesystem::remove_all(folder);
  XCloseDisplay(display);
  const double velorn = median(times[0]);
  const double trivial = median(times[1]);
  std::printf("first paint, median of %d interleaved rounds\n", rounds);
  std::printf("  velorn          %7.1f ms  (min %.1f)\n", velorn,
              *std::min_element(times[0].begin(), times[0].end()));
  std::printf("  trivial window  %7.1f ms  (min %.1f)\n", trivial,
              *std::min_element(times[1].begin(), times[1].end()));
  std::printf("  ratio           %7.2f    (goal <= 1.20: %s)\n", velorn / trivial,
              velorn / trivial <= 1.2 ? "met" : "NOT met");
  return 0;
}

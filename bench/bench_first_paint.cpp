// Start-up to the first painted window: Velorn against a trivial Qt window,
// on the X display of $DISPLAY (a window manager should run there: the
// client window is recognised by its reparenting into a frame).
//   bench_first_paint ROUNDS VELORN [OTHER...] TRIVIAL
// Each round starts every program in turn (the order is reversed every other
// round) in an empty folder and takes the time from fork until the
// program's first drawing into its window, as the X server's damage
// extension reports it. For each program: the median, the quartiles and the
// extremes, and its ratio to the last program's two ways: the ratio of the
// medians, and the median of the per-round ratios (each round's programs
// meet the same machine load), with its quartiles. The load average is
// printed before and after: on a shared machine the spread is the load's.
// Goal: the first program's ratio at most 1.2. Other programs between (an
// older build of velorn) are measured in the same rounds, for a before/after
// comparison on the same machine load.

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

// The q-quantile by linear interpolation between the order statistics.
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

double median(const std::vector<double>& values) {
  return quantile(values, 0.5);
}

std::string loadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ROUNDS VELORN [OTHER...] TRIVIAL\n", argv[0]);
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
  std::vector<std::string> paths;
  for (int arg = 2; arg < argc; ++arg)
    paths.push_back(std::filesystem::absolute(argv[arg]).string());
  const std::size_t count = paths.size();
  std::vector<std::vector<double>> times(count);
  const std::string loadBefore = loadAverage();
  // One unmeasured start each: the files into the page cache.
  for (const std::string& path : paths) firstPaintMs(display, damageEvent, path.c_str(), folder);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t which = round % 2 ? count - 1 - k : k;
      const double ms = firstPaintMs(display, damageEvent, paths[which].c_str(), folder);
      if (ms < 0) {
        std::fprintf(stderr, "%s painted no window\n", paths[which].c_str());
        return 1;
      }
      times[which].push_back(ms);
    }
  }
  std::filesystem::remove_all(folder);
  XCloseDisplay(display);
  const std::string loadAfter = loadAverage();
  const std::vector<double>& trivial = times[count - 1];
  const double reference = median(trivial);
  std::printf("first paint over %d interleaved rounds (load average before %s, after %s)\n", rounds,
              loadBefore.c_str(), loadAfter.c_str());
  std::printf("  %-40s %7s %7s %7s %7s %7s  %6s  %s\n", "program (ms)", "min", "q1", "median", "q3",
              "max", "ratio", "per-round ratio q1 median q3");
  double first = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const std::vector<double>& own = times[k];
    std::vector<double> ratios;
    for (std::size_t round = 0; round < own.size(); ++round) {
      ratios.push_back(own[round] / trivial[round]);
    }
    const double ratio = median(own) / reference;
    if (k == 0) first = ratio;
    std::printf("  %-40s %7.1f %7.1f %7.1f %7.1f %7.1f  %6.2f  %5.2f %5.2f %5.2f\n",
                paths[k].c_str(), quantile(own, 0), quantile(own, 0.25), median(own),
                quantile(own, 0.75), quantile(own, 1), ratio, quantile(ratios, 0.25),
                median(ratios), quantile(ratios, 0.75));
  }
  std::printf("  ratio of the first to the last %5.2f  (goal <= 1.20: %s)\n", first,
              first <= 1.2 ? "met" : "NOT met");
  return 0;
}

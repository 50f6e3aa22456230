/*
 * Starts a private CUPS daemon and drives it through the CUPS command-line tools. The constructor
 * checks for the programs, lays out folders, backends and configuration, starts cupsd, points
 * CUPS_SERVER and libcups at its socket and then waits for an answer; a missing program or a
 * daemon that stays silent is left as text in failure_. Later calls go through command(), which
 * sends the tool's output to command.log, and addQueue() and unfinishedJobs() read that file back.
 * Each command overwrites it, so it has to be read before the next one runs.
 */
#include "print_server.h"

#include <cups/cups.h>
#include <grp.h>
#include <unistd.h>
#include <cstdlib>

#include "files.h"

namespace velorn::testing {
namespace {

using namespace std::chrono_literals;

// A queue with one filter, CUPS's own pass-through: a raw queue would print
// nothing into a file device.
constexpr const char* kPassThroughPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VELORNQ.PPD"
*Manufacturer: "Velorn"
*Product: "(Test queue)"
*ModelName: "Velorn test queue"
*ShortNickName: "Velorn test queue"
*NickName: "Velorn test queue"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4: "18 18 577 824"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)ppd";

// Who may administer the daemon: root's usual groups, or the group of the
// user running the test (CUPS wants its name).
std::string systemGroup() {
  if (getuid() == 0) return {};
  const group* own = getgrgid(getgid());
  // getgrgid gives null for a group id that has no entry; the directive is then left out, as it is
  // for root.
  return own ? std::string("SystemGroup ") + own->gr_name + "\n" : std::string();
}

// The programs CUPS runs are the system's, through links, beside one backend
// of the test's own: the system's folder stays untouched.
void makeServerBin(const std::filesystem::path& serverBin) {
  namespace fs = std::filesystem;
  const fs::path system = "/usr/lib/cups";
  fs::create_directories(serverBin / "backend");
  for (const auto& entry : fs::directory_iterator(system)) {
    const std::string name = entry.path().filename().string();
    // backend stays a real directory: a link would clash with the one just created, and the test's
    // own backend could not be added without touching the system's.
    if (name != "backend") fs::create_symlink(entry.path(), serverBin / name);
  }
  if (fs::exists(system / "backend")) {
    for (const auto& entry : fs::directory_iterator(system / "backend")) {
      fs::create_symlink(entry.path(), serverBin / "backend" / entry.path().filename());
    }
  }
  // Mode 0700: CUPS runs it as the daemon's user, as it runs its own.
  const fs::path onFire = serverBin / "backend" / "velorn-on-fire";
  WriteBytes(onFire,
             "#!/bin/sh\n"
             "# Without arguments a backend lists its devices: none.\n"
             "[ $# -eq 0 ] && exit 0\n"
             "cat > /dev/null\n"
             "echo 'ERROR: Printer on fire' >&2\n"
             "exit 1\n");
  fs::permissions(onFire, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace

PrintServer::PrintServer() {
  for (const char* tool : {"cupsd", "lpadmin", "lpstat", "cupsreject", "cupsdisable"}) {
    // The daemon's tools often live in /usr/sbin, which a normal user's PATH may lack; command()
    // adds that folder too.
    if (!ProgramInstalled(tool) && !std::filesystem::exists(std::string("/usr/sbin/") + tool)) {
      failure_ = std::string(tool) + " is not installed (Debian: cups-daemon, cups-client)";
      return;
    }
  }
  if (!std::filesystem::exists("/usr/lib/cups/filter/gziptoany")) {
    failure_ = "CUPS's gziptoany filter is missing (Debian: cups)";
    return;
  }
  const std::filesystem::path dir = dir_.path();
  for (const char* sub : {"spool", "tmp", "cache", "state", "log"}) {
    std::filesystem::create_directories(dir / sub);
  }
  makeServerBin(dir / "serverbin");
  socket_ = (dir / "cups.sock").string();
  WriteBytes(dir / "cupsd.conf",
             "Listen " + socket_ +
                 "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
  // FileDevice Yes lets queues have file: URIs, which addQueue() uses by default; cupsd refuses
  // them otherwise.
  WriteBytes(dir / "cups-files.conf",
             "ServerRoot " + dir.string() + "\nRequestRoot " + (dir / "spool").string() +
                 "\nTempDir " + (dir / "tmp").string() + "\nCacheDir " + (dir / "cache").string() +
                 "\nStateDir " + (dir / "state").string() + "\nErrorLog " +
                 (dir / "log/error_log").string() + "\nAccessLog " +
                 (dir / "log/access_log").string() + "\nPageLog " +
                 (dir / "log/page_log").string() + "\nServerBin " + (dir / "serverbin").string() +
                 "\nDataDir /usr/share/cups\nFileDevice Yes\n" +
                 // Who may administer it: root's group, or the user running the test.
                 systemGroup());
  WriteBytes(dir / "queue.ppd", kPassThroughPpd);
  const std::string cupsd =
      std::filesystem::exists("/usr/sbin/cupsd") ? "/usr/sbin/cupsd" : std::string("cupsd");
  // With -f cupsd stays in the foreground, so the process that ChildProcess holds is the daemon
  // itself and stopping it works.
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{cupsd, "-f", "-c", (dir / "cupsd.conf").string(), "-s",
                               (dir / "cups-files.conf").string()},
      std::map<std::string, std::string>{}, dir / "cupsd.out");

  // hadServer_ tells a variable set to an empty string from one that was not set.
  if (const char* previous = std::getenv("CUPS_SERVER")) {
    hadServer_ = true;
    previousServer_ = previous;
  }
  setenv("CUPS_SERVER", socket_.c_str(), 1);
  // libcups keeps the server it first used; point this thread at ours.
  cupsSetServer(socket_.c_str());
  // The text is checked besides the exit status: "scheduler is not running" does not contain "is
  // running".
  const auto running = [&] {
    return command("lpstat -r") &&
           ReadBytes(dir_ / "command.log").find("is running") != std::string::npos;
  };
  if (!WaitFor(running, 10000ms)) {
    failure_ =
        "cupsd did not start: " + ReadBytes(dir / "cupsd.out") + ReadBytes(dir / "log/error_log");
  }
}

PrintServer::~PrintServer() {
  // The daemon ends while its folder is still there; dir_ is destroyed only after this body.
  daemon_.reset();
  if (hadServer_) {
    setenv("CUPS_SERVER", previousServer_.c_str(), 1);
  } else {
    unsetenv("CUPS_SERVER");
  }
  cupsSetServer(nullptr);
}

bool PrintServer::command(const std::string& line) {
  // timeout ends a tool that hangs for 10 seconds with a nonzero status, so the call returns
  // false. The line goes to the shell as it is, so arguments with spaces need their own quotes.
  const std::string full = "CUPS_SERVER='" + socket_ + "' PATH=\"$PATH:/usr/sbin\" timeout 10 " +
                           line + " > '" + (dir_ / "command.log").string() + "' 2>&1";
  return std::system(full.c_str()) == 0;
}

bool PrintServer::addQueue(const std::string& name, const std::string& deviceUri) {
  const std::string uri = deviceUri.empty() ? "file://" + output(name).string() : deviceUri;
  // -E after -p enables the queue and lets it accept jobs; before -p it would ask for encryption.
  if (!command("lpadmin -p " + name + " -E -v '" + uri + "' -P '" + (dir_ / "queue.ppd").string() +
               "'")) {
    failure_ = "lpadmin refused the queue " + name + ": " + ReadBytes(dir_ / "command.log");
    return false;
  }
  return true;
}

std::string PrintServer::unfinishedJobs() {
  // The exit status is not looked at, so when lpstat fails its error text is what comes back.
  command("lpstat -o");
  return ReadBytes(dir_ / "command.log");
}

}  // namespace velorn::testing

// Saving and reading under real file-system faults: a read-only folder, the
// longest names, hard and symbolic links (chains too long to follow among
// them), ACLs and extended attributes, bind-mounted files, a save killed
// half-way, FIFOs, devices and files far larger than any document. After
// each: one error (or none where the file can be written), no byte of an
// existing file changed, no temporary file left, and no hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors.h"
#include "io/documents.h"
#include "io/report.h"
#include "io/settings.h"
#include "io/text_file.h"
#include "io_faults.h"
#include "sanitizers.h"
#include "temp_dir.h"

namespace velorn {
namespace {

using testing::ReadBytes;
using testing::Snapshot;
using testing::TempDir;
using testing::TemporaryFiles;
using testing::WriteBytes;
namespace fs = std::filesystem;

const std::string kHeader = "Velorn - Kestrand 1997\r\n";

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const PlatformError& error) {
    return error.text();
  }
  return "no error";
}

std::string OligoBytes(const std::string& name, const std::string& seq) {
  return kHeader + name + "\r\n" + seq + "\r\n";
}

// Puts a folder's permissions back when the test ends, so it can be removed.
struct PermissionsBack {
  fs::path path;
  ~PermissionsBack() {
    std::error_code ignored;
    fs::permissions(path, fs::perms(0755), ignored);
  }
};

// --- A read-only folder --------------------------------------------------------

TEST(ReadOnlyFolder, AWritableFileInItIsRewrittenInPlace) {
  TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  WriteBytes(locked / "doc.oli", OligoBytes("old", "AAAA"));
  WriteBytes(locked / "velorn.ini", "[reader]\r\na=1\r\nb=2\r\nc=3\r\n");
  ASSERT_TRUE(testing::GiveToUnprivilegedUser(locked));
  fs::permissions(locked, fs::perms(0555));
  const PermissionsBack back{locked};
  {
    testing::UnprivilegedUser user;
    if (!user.active()) GTEST_SKIP() << "running as root and cannot drop to an unprivileged user";
    EXPECT_EQ("no error", ErrorOf([&] { WriteOligoDocument(locked / "doc.oli", {"new", "CC"}); }));
    EXPECT_EQ("no error", ErrorOf([&] { SaveSettings(locked / "velorn.ini", {"7", "8", "9"}); }));
    // A longer text that fails half-way is put back byte for byte.
    {
      testing::FileSizeLimit limit(40);
      EXPECT_EQ("File too large", ErrorOf([&] {
                  WriteOligoDocument(locked / "doc.oli", {"longer", std::string(100, 'G')});
                }));
    }
    // A new file needs the folder: that stays refused.
    EXPECT_EQ("File access denied", ErrorOf([&] {
                WriteOligoDocument(locked / "new.oli", {"n", "A"});
              }));
  }
  EXPECT_EQ(OligoBytes("new", "CC"), ReadBytes(locked / "doc.oli"));
  EXPECT_EQ("[reader]\r\ndelay_between_bases=7\r\ngroup_every_bases=8\r\ndelay_between_group=9\r\n",
            ReadBytes(locked / "velorn.ini"));
  EXPECT_EQ(2u, Snapshot(locked).size()) << "no temporary file, no new file";
}

// --- What a file is stays what it is -------------------------------------------

TEST(SaveKeepsTheFile, HardLinksSymbolicLinksAndOwners) {
  TempDir dir;
  // Two names of one file: both show the new text, still one file.
  WriteBytes(dir / "a.oli", OligoBytes("old", "A"));
  fs::create_hard_link(dir / "a.oli", dir / "b.oli");
  WriteOligoDocument(dir / "a.oli", {"new", "G"});
  EXPECT_EQ(OligoBytes("new", "G"), ReadBytes(dir / "b.oli"));
  EXPECT_EQ(2u, fs::hard_link_count(dir / "a.oli"));

  // A link to a file not there yet: the file is made, the link stays a link.
  fs::create_symlink("later.oli", dir / "link.oli");
  WriteOligoDocument(dir / "link.oli", {"n", "T"});
  EXPECT_TRUE(fs::is_symlink(dir / "link.oli"));
  EXPECT_EQ(OligoBytes("n", "T"), ReadBytes(dir / "later.oli"));
  // And a second save through it replaces the file, not the link.
  WriteOligoDocument(dir / "link.oli", {"m", "TT"});
  EXPECT_TRUE(fs::is_symlink(dir / "link.oli"));
  EXPECT_EQ(OligoBytes("m", "TT"), ReadBytes(dir / "later.oli"));
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

TEST(SaveKeepsTheFile, AnotherUsersFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
  TempDir dir;
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  WriteBytes(shared / "doc.oli", OligoBytes("root's", "A"));
  ::chmod((shared / "doc.oli").c_str(), 0666);  // root's file, writable by everyone
  ASSERT_TRUE(testing::GiveToUnprivilegedUser(shared));
  ASSERT_EQ(0, ::chown((shared / "doc.oli").c_str(), 0, 0));
  {
    testing::UnprivilegedUser user;
    ASSERT_TRUE(user.active());
    EXPECT_EQ("no error", ErrorOf([&] { WriteOligoDocument(shared / "doc.oli", {"x", "C"}); }));
  }
  struct stat info {};
  ASSERT_EQ(0, ::stat((shared / "doc.oli").c_str(), &info));
  EXPECT_EQ(0u, info.st_uid) << "a rename would have given the file to the saving user";
  EXPECT_EQ(OligoBytes("x", "C"), ReadBytes(shared / "doc.oli"));
  EXPECT_EQ(1u, Snapshot(shared).size());
}

// --- Access control lists and extended attributes ------------------------------

// The exit status of a shell command, its output thrown away.
int RunQuietly(const std::string& command) {
  return std::system((command + " > /dev/null 2>&1").c_str());
}

// What the ACL and extended-attribute tools print for a file, without its
// name: all that a save must keep.
std::string AclAndAttributes(const fs::path& file) {
  return testing::CaptureCommand("getfacl -cp '" + file.string() + "' 2>&1") +
         testing::CaptureCommand("getfattr -d -m - --absolute-names '" + file.string() +
                                 "' 2>&1 | tail -n +2");
}

TEST(SaveKeepsTheFile, ItsAccessControlListAndExtendedAttributes) {
  for (const char* tool : {"setfacl", "getfacl", "setfattr", "getfattr"}) {
    if (!testing::ProgramInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  TempDir dir;
  const fs::path doc = dir / "doc.oli";
  WriteBytes(doc, OligoBytes("old", "A"));
  ::chmod(doc.c_str(), 0640);
  // A colleague may write, the owning group only read: the mask is rw, the
  // group bits of the mode show the mask.
  if (RunQuietly("setfacl -m u:nobody:rw,g::r '" + doc.string() + "'") != 0) {
    GTEST_SKIP() << "the file system of " << dir.path() << " keeps no access control lists";
  }
  if (RunQuietly("setfattr -n user.velorn.origin -v bench-7 '" + doc.string() + "'") != 0) {
    GTEST_SKIP() << "the file system of " << dir.path() << " keeps no user attributes";
  }
  const std::string before = AclAndAttributes(doc);
  ASSERT_NE(std::string::npos, before.find("user:nobody:rw-"));
  ASSERT_NE(std::string::npos, before.find("user.velorn.origin=\"bench-7\""));
  // A default ACL of the folder is not the file's: the new file must not
  // keep what it would inherit.
  ASSERT_EQ(0, RunQuietly("setfacl -d -m u:daemon:rwx '" + dir.path().string() + "'"));
  WriteOligoDocument(doc, {"new", "G"});
  EXPECT_EQ(before, AclAndAttributes(doc));
  EXPECT_EQ(fs::perms(0660), fs::status(doc).permissions() & fs::perms::mask);
  EXPECT_EQ(OligoBytes("new", "G"), ReadBytes(doc));
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// An attribute the saving user may read but not give to a new file (a
// "security." one, set by root): the file is rewritten in place instead.
TEST(SaveKeepsTheFile, AnAttributeThatCannotBeCopiedKeepsTheFileInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can set an attribute its user cannot copy";
  TempDir dir;
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  WriteBytes(shared / "doc.oli", OligoBytes("old", "A"));
  ASSERT_TRUE(testing::GiveToUnprivilegedUser(shared));
  // In the saving user's own group, which a new file can be given.
  ASSERT_EQ(0, ::chown((shared / "doc.oli").c_str(), static_cast<uid_t>(-1), ::getegid()));
  if (::setxattr((shared / "doc.oli").c_str(), "security.velorn", "1", 1, 0) != 0) {
    GTEST_SKIP() << "the file system of " << dir.path() << " keeps no security attributes";
  }
  struct stat old {};
  ASSERT_EQ(0, ::stat((shared / "doc.oli").c_str(), &old));
  {
    testing::UnprivilegedUser user;
    ASSERT_TRUE(user.active());
    EXPECT_EQ("no error", ErrorOf([&] { WriteOligoDocument(shared / "doc.oli", {"new", "G"}); }));
  }
  struct stat info {};
  ASSERT_EQ(0, ::stat((shared / "doc.oli").c_str(), &info));
  EXPECT_EQ(old.st_ino, info.st_ino) << "replaced by a file without the attribute";
  char value[8] = {};
  EXPECT_EQ(1, ::getxattr((shared / "doc.oli").c_str(), "security.velorn", value, sizeof value));
  EXPECT_EQ(OligoBytes("new", "G"), ReadBytes(shared / "doc.oli"));
  EXPECT_EQ(1u, Snapshot(shared).size());
}

// --- A file bind-mounted over another --------------------------------------------

// Mounts `source` over `target` while it lives.
class BindMount {
 public:
  BindMount(const fs::path& source, const fs::path& target) : target_(target) {
    mounted_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    error_ = errno;
  }
  ~BindMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  int error() const { return error_; }

 private:
  fs::path target_;
  bool mounted_ = false;
  int error_ = 0;
};

TEST(BindMountedFile, IsSavedInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can bind-mount a file";
  TempDir dir;
  WriteBytes(dir / "outside.oli", OligoBytes("outside", "A"));
  WriteBytes(dir / "doc.oli", OligoBytes("covered", "C"));
  {
    const BindMount mount(dir / "outside.oli", dir / "doc.oli");
    if (!mount.mounted()) {
      GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(mount.error());
    }
    ASSERT_EQ(-1, ::rename((dir / "outside.oli").c_str(), (dir / "doc.oli").c_str()));
    ASSERT_EQ(EBUSY, errno) << "the fault itself: no rename onto a mount point";
    EXPECT_EQ("no error", ErrorOf([&] { WriteOligoDocument(dir / "doc.oli", {"new", "G"}); }));
    EXPECT_EQ(OligoBytes("new", "G"), ReadBytes(dir / "doc.oli"));
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  }
  EXPECT_EQ(OligoBytes("new", "G"), ReadBytes(dir / "outside.oli")) << "the mounted file";
  EXPECT_EQ(OligoBytes("covered", "C"), ReadBytes(dir / "doc.oli")) << "the covered one";
}

// A bind-mounted file on a full file system: the save in place fails with
// "Disk full" and the file is put back byte for byte; where it cannot be put
// back (its user may write it but not read it), the new content stays
// complete in the temporary file.
TEST(BindMountedFile, OnAFullFileSystemIsPutBackOrKeepsTheNewContent) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a small file system";
  TempDir dir;
  fs::create_directory(dir / "small");
  if (::mount("velorn-test", (dir / "small").c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    fs::path path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{dir / "small"};
  const std::string old = OligoBytes("old", "A");
  const OligoDocument large{"new", std::string(200 << 10, 'G')};
  for (const bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "readable" : "write-only");
    WriteBytes(dir / "small" / "doc.oli", old);
    WriteBytes(dir / "doc.oli", "covered\r\n");
    ASSERT_TRUE(testing::GiveToUnprivilegedUser(dir.path()));
    ASSERT_TRUE(testing::GiveToUnprivilegedUser(dir / "small" / "doc.oli"));
    ::chmod((dir / "small" / "doc.oli").c_str(), readable ? 0644 : 0200);
    const BindMount mount(dir / "small" / "doc.oli", dir / "doc.oli");
    ASSERT_TRUE(mount.mounted()) << std::strerror(mount.error());
    std::string error;
    {
      testing::UnprivilegedUser user;
      ASSERT_TRUE(user.active());
      error = ErrorOf([&] { WriteOligoDocument(dir / "doc.oli", large); });
    }
    EXPECT_EQ("Disk full", error);
    const std::vector<std::string> left = TemporaryFiles(dir.path());
    if (readable) {
      EXPECT_EQ(old, ReadBytes(dir / "doc.oli"));
      EXPECT_TRUE(left.empty());
    } else {
      ::chmod((dir / "small" / "doc.oli").c_str(), 0644);
      EXPECT_FALSE(ReadOligoDocument(dir / "doc.oli")) << "refused, not half-shown";
      ASSERT_EQ(1u, left.size());
      EXPECT_EQ(OligoBytes(large.name, large.seq), ReadBytes(dir / left.front()));
      fs::remove(dir / left.front());
    }
  }
}

// --- Chains of symbolic links -----------------------------------------------------

// link0 -> link1 -> ... -> link<count-1> -> target.oli
void MakeChain(const fs::path& dir, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string next = i + 1 < count ? "link" + std::to_string(i + 1) : "target.oli";
    fs::create_symlink(next, dir / ("link" + std::to_string(i)));
  }
}

TEST(SymbolicLinks, AChainLongerThanTheSystemFollowsIsRefusedUntouched) {
  TempDir dir;
  WriteBytes(dir / "target.oli", OligoBytes("old", "A"));
  MakeChain(dir.path(), 41);
  const auto before = Snapshot(dir.path());
  const std::string tooMany = "Too many levels of symbolic links";
  EXPECT_EQ(tooMany, ErrorOf([&] { WriteOligoDocument(dir / "link0", {"new", "G"}); }));
  EXPECT_EQ(tooMany, ErrorOf([&] { SaveSettings(dir / "link0", {"1", "2", "3"}); }));
  EXPECT_EQ(tooMany,
            ErrorOf([&] { TextFileWriter file(dir / "link0", TextFileWriter::Mode::append); }));
  EXPECT_EQ(tooMany, ErrorOf([&] { ReadOligoDocument(dir / "link0"); }));
  EXPECT_EQ(before, Snapshot(dir.path()));
}

TEST(SymbolicLinks, AChainTheSystemFollowsIsWrittenThrough) {
  TempDir dir;
  WriteBytes(dir / "target.oli", OligoBytes("old", "A"));
  MakeChain(dir.path(), 40);
  WriteOligoDocument(dir / "link0", {"new", "G"});
  EXPECT_EQ(OligoBytes("new", "G"), ReadBytes(dir / "target.oli"));
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(fs::is_symlink(dir / ("link" + std::to_string(i))));
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// --- The longest names ---------------------------------------------------------

TEST(LongNames, NamesUpToTheFileSystemsLimitAreSavedAndReplaced) {
  TempDir dir;
  std::string accented;
  for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";  // 250 bytes of UTF-8, then ".oli"
  for (const std::string& name :
       {std::string(240, 'n'), std::string(251, 'n'), std::string(255, 'n'), accented + ".oli"}) {
    SCOPED_TRACE(name.size());
    const fs::path file = dir / name;
    for (const char* seq : {"ACGT", "GG"}) {  // created, then replaced
      ASSERT_EQ("no error", ErrorOf([&] { WriteOligoDocument(file, {"n", seq}); }));
      EXPECT_EQ(OligoBytes("n", seq), ReadBytes(file));
    }
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    fs::remove(file);
  }
  // One byte more is no name at all.
  EXPECT_NE("no error", ErrorOf([&] {
              WriteOligoDocument(dir / std::string(256, 'n'), {"n", "A"});
            }));
  EXPECT_TRUE(Snapshot(dir.path()).empty());
}

// --- A save killed half-way ----------------------------------------------------

// Starts a save of `target` in a child process, lets it write more than one
// buffer, and kills it with SIGKILL there. Returns false if it never got there.
bool KillASaveHalfWay(const fs::path& target) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    TextFileWriter file(target, TextFileWriter::Mode::replace);
    file.writeLine(std::string(1 << 20, 'A'));  // reaches the temporary file
    (void)!::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  pollfd wait{ready[0], POLLIN, 0};
  const bool reached = ::poll(&wait, 1, 10000) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return reached;
}

void Age(const fs::path& file, int seconds) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  const timespec times[2] = {{info.st_mtime - seconds, 0}, {info.st_mtime - seconds, 0}};
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

TEST(KilledSave, LeavesTheOldFileAndALaterSaveRemovesItsTemporary) {
  TempDir dir;
  WriteBytes(dir / "doc.oli", OligoBytes("old", "AAAA"));
  ASSERT_TRUE(KillASaveHalfWay(dir / "doc.oli"));
  EXPECT_EQ(OligoBytes("old", "AAAA"), ReadBytes(dir / "doc.oli"));
  const std::vector<std::string> left = TemporaryFiles(dir.path());
  ASSERT_EQ(1u, left.size()) << "the killed save's temporary file";
  EXPECT_EQ(".doc.oli.velorn-", left.front().substr(0, 16));

  // Too recent to be taken for stale: a save in the same folder keeps it.
  WriteOligoDocument(dir / "other.oli", {"o", "C"});
  EXPECT_EQ(left, TemporaryFiles(dir.path()));

  // Beside it, an old one of a process that still runs, and an old file
  // that only looks a little like ours.
  std::fflush(nullptr);
  const pid_t alive = ::fork();
  if (alive == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string live = ".x.oli.velorn-" + std::to_string(alive) + "-0123abcd.tmp";
  WriteBytes(dir / live, "held");
  WriteBytes(dir / ".doc.oli.tmp", "not ours");
  for (const std::string& name : {left.front(), live, std::string(".doc.oli.tmp")}) {
    Age(dir / name, 600);
  }
  WriteOligoDocument(dir / "doc.oli", {"new", "GG"});
  ::kill(alive, SIGKILL);
  ::waitpid(alive, nullptr, 0);

  EXPECT_EQ(std::vector<std::string>{live}, TemporaryFiles(dir.path()));
  EXPECT_TRUE(fs::exists(dir / ".doc.oli.tmp"));
  EXPECT_EQ(OligoBytes("new", "GG"), ReadBytes(dir / "doc.oli"));
}

// A save in place killed half-way leaves its document beginning with a Ctrl-Z
// (refused at open) and the only complete copy of the new content in its
// temporary file: a later save in the folder keeps that copy, however old,
// until the document has been saved again.
TEST(KilledSave, TheOnlyCopyOfAHalfWrittenDocumentIsKept) {
  TempDir dir;
  std::fflush(nullptr);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string copy = ".doc.oli.velorn-" + std::to_string(gone) + "-0123abcd.tmp";
  WriteBytes(dir / "doc.oli", "\x1A" + OligoBytes("old", "AAAA").substr(1));
  WriteBytes(dir / copy, OligoBytes("new", "GG"));
  Age(dir / copy, 600);
  EXPECT_FALSE(ReadOligoDocument(dir / "doc.oli")) << "refused at open";
  WriteOligoDocument(dir / "other.oli", {"o", "C"});
  EXPECT_EQ(std::vector<std::string>{copy}, TemporaryFiles(dir.path()));
  // Once the document is whole again the copy is stale like any other.
  WriteOligoDocument(dir / "doc.oli", {"new", "GG"});
  WriteOligoDocument(dir / "other.oli", {"o", "CC"});
  EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

// --- Appending: all of the block or none ---------------------------------------

TEST(AppendFault, AFailedAppendKeepsTheReportAndItsCtrlZTail) {
  TempDir dir;
  const std::string report = "Velorn - Oligonucleotide properties\r\n" + std::string(35, '-') +
                             "\r\n\x1A"
                             "old editor's padding\x1A";
  WriteBytes(dir / "report.txt", report);
  const OligoResults results{"n",    "ACGT", "ACg T", "4",   "1235.81", "43200",
                             "50.0", "748",  "50",    "250", "-60.20"};
  const auto yes = [](std::string_view) { return Answer::yes; };
  {
    testing::FileSizeLimit limit(report.size() + 10);
    EXPECT_EQ("File too large", ErrorOf([&] { ExportResults(dir / "report.txt", results, yes); }));
  }
  EXPECT_EQ(report, ReadBytes(dir / "report.txt"));
  ExportResults(dir / "report.txt", results, yes);
  std::string expected = report.substr(0, report.find('\x1A'));
  for (const std::string& line : OligoReportBlock(results)) expected += line + "\r\n";
  EXPECT_EQ(expected, ReadBytes(dir / "report.txt"));
  EXPECT_EQ(1u, Snapshot(dir.path()).size());
}

// --- Special and oversized files -----------------------------------------------

struct ReadFault {
  const char* name;
  std::function<void(const fs::path& dir)> make;  // makes dir/"file"
  std::string error;
  bool special;  // no file at all: the export is refused too
};

// Caps the address space of a child, so that a reader that regressed into
// reading a device whole fails there instead of taking the machine's memory.
// (A sanitizer's runtime reserves far more than any cap at its start.)
void CapMemory() {
#ifndef VELORN_TEST_SANITIZER_SHADOW
  const rlimit cap{2048ul << 20, 2048ul << 20};
  ::setrlimit(RLIMIT_AS, &cap);
#endif
}

// The most memory this process has held, in kilobytes.
long PeakMemoryKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Names the row in test listings.
void PrintTo(const ReadFault& row, std::ostream* out) {
  *out << row.name;
}

// Kind, size and times of a file, without reading it (it may be 200 MB or a
// FIFO): what a write to it would change.
std::string Fingerprint(const fs::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return "missing";
  return std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
         std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
}

class ReadFaultTest : public ::testing::TestWithParam<ReadFault> {};

// In a child, bounded in time: a reader that blocks fails the test instead of
// hanging it, and one that reads a whole device or file shows in the peak
// memory of the child.
TEST_P(ReadFaultTest, IsRefusedAtOnceByEveryReaderAndWriter) {
  const ReadFault& row = GetParam();
  TempDir dir;
  row.make(dir.path());
  const fs::path file = dir / "file";
  const std::string before = Fingerprint(file);
  const int status = testing::ExitStatusWithin(20, [&] {
    CapMemory();
    const long peakBefore = PeakMemoryKb();
    const auto fails = [&](const char* what, const std::string& got) {
      std::fprintf(stderr, "%s: %s\n", what, got.c_str());
      return 1;
    };
    std::string got = ErrorOf([&] { ReadOligoDocument(file); });
    if (got != row.error) return fails("oligo document", got);
    got = ErrorOf([&] { ReadSequenceDocument(file); });
    if (got != row.error) return fails("sequence document", got);
    got = ErrorOf([&] { LoadSettings(file, [](OptionsField, std::string) {}); });
    if (got != row.error && got != std::string(kSettingsTooLarge)) return fails("settings", got);
    if (row.special) {
      const OligoResults results{};
      got = ErrorOf(
          [&] { ExportResults(file, results, [](std::string_view) { return Answer::yes; }); });
      if (got != kNotAFileForReading) return fails("export", got);
    }
    if (PeakMemoryKb() - peakBefore > 32 * 1024) return fails("memory", "grew by more than 32 MB");
    return 0;
  });
  EXPECT_EQ(0, status) << "a reader blocked, failed another way or ran out of memory";
  EXPECT_EQ(before, Fingerprint(file));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), {})) << "nothing else made";
}

void MakeSparse(const fs::path& file, off_t size) {
  WriteBytes(file, "ACGT");  // one line: no line end anywhere
  ASSERT_EQ(0, ::truncate(file.c_str(), size));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadFaultTest,
    ::testing::Values(
        ReadFault{"Fifo",
                  [](const fs::path& dir) { ASSERT_EQ(0, ::mkfifo((dir / "file").c_str(), 0644)); },
                  std::string(kNotAFileForReading), true},
        ReadFault{"DevZero",
                  [](const fs::path& dir) { fs::create_symlink("/dev/zero", dir / "file"); },
                  std::string(kNotAFileForReading), true},
        ReadFault{"Socket",
                  [](const fs::path& dir) {
                    sockaddr_un address{};
                    address.sun_family = AF_UNIX;
                    const std::string path = (dir / "file").string();
                    ASSERT_LT(path.size(), sizeof address.sun_path);
                    std::strcpy(address.sun_path, path.c_str());
                    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                    ASSERT_EQ(0, ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address));
                    ::close(s);
                  },
                  std::string(kNotAFileForReading), true},
        ReadFault{"TwoHundredMegabytesOnOneLine",
                  [](const fs::path& dir) { MakeSparse(dir / "file", 200 << 20); },
                  std::string(kDocumentTooLarge), false}),
    [](const ::testing::TestParamInfo<ReadFault>& test) { return std::string(test.param.name); });

TEST(ReadFaults, TheHeaderTestReadsNoFurtherThanAHeaderCanReach) {
  TempDir dir;
  MakeSparse(dir / "big.oli", 60 << 20);  // under the cap, one line
  const int status = testing::ExitStatusWithin(20, [&] {
    CapMemory();
    const long peakBefore = PeakMemoryKb();
    const bool rejected =
        !ReadOligoDocument(dir / "big.oli") && !ReadSequenceDocument(dir / "big.oli");
    // Reading the 60 MB line whole would show here.
    const bool small = PeakMemoryKb() - peakBefore < 8 * 1024;
    return rejected && small ? 0 : 1;
  });
  EXPECT_EQ(0, status);
}

TEST(ReadFaults, ASettingsFileOfMoreThanAMegabyteIsRefusedUnread) {
  TempDir dir;
  WriteBytes(dir / "velorn.ini", "[reader]\r\na=1\r\n" + std::string(1 << 20, 'x'));
  int set = 0;
  EXPECT_EQ(kSettingsTooLarge, ErrorOf([&] {
              LoadSettings(dir / "velorn.ini", [&](OptionsField, std::string) { ++set; });
            }));
  EXPECT_EQ(0, set);
}

TEST(WriteFaults, AFifoIsRefusedWithoutWaitingForAReader) {
  TempDir dir;
  ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0644));
  const int status = testing::ExitStatusWithin(20, [&] {
    for (auto mode : {TextFileWriter::Mode::replace, TextFileWriter::Mode::append}) {
      const std::string got = ErrorOf([&] { TextFileWriter file(dir / "fifo", mode); });
      if (got != kNotAFileForWriting) return 1;
    }
    return 0;
  });
  EXPECT_EQ(0, status);
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
}

}  // namespace
}  // namespace velorn

#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace korvelin {

FileWriteError::FileWriteError(const std::string& path, int code, bool opened)
    : FileError(path + ": " + std::strerror(code)), path_(path), code_(code), opened_(opened) {}

std::string FileWriteError::reason() const { return std::strerror(code_); }

namespace {

// --- the fault seam --------------------------------------------------------

enum class Op { kNone, kOpen, kWrite, kFsync, kRename };

struct Fault {
  Op op = Op::kNone;
  long long nth = 0;  // the call that fails, counted from 1
  int error = 0;
};

std::mutex faultMutex;
Fault fault;
std::atomic<long long> callsSoFar{0};
std::once_flag environmentRead;

bool ParseFault(std::string_view spec, Fault& out) {
  if (spec.empty()) {
    out = Fault{};
    return true;
  }
  const auto colon = spec.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view opText = spec.substr(0, colon);
  std::string_view rest = spec.substr(colon + 1);
  std::string_view errText;
  if (const auto second = rest.find(':'); second != std::string_view::npos) {
    errText = rest.substr(second + 1);
    rest = rest.substr(0, second);
    if (errText.empty()) return false;
  }
  Fault f;
  if (opText == "open") f = {Op::kOpen, 0, EACCES};
  else if (opText == "write") f = {Op::kWrite, 0, ENOSPC};
  else if (opText == "fsync") f = {Op::kFsync, 0, EIO};
  else if (opText == "rename") f = {Op::kRename, 0, EACCES};
  else return false;
  if (rest.empty() || rest.size() > 9) return false;
  for (char c : rest)
    if (c < '0' || c > '9') return false;
  f.nth = std::stoll(std::string(rest));
  if (f.nth < 1) return false;
  if (!errText.empty()) {
    static const std::pair<std::string_view, int> kNames[] = {
        {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}, {"EACCES", EACCES}, {"EROFS", EROFS}};
    int error = 0;
    for (const auto& [name, value] : kNames)
      if (errText == name) error = value;
    if (error == 0) return false;
    f.error = error;
  }
  out = f;
  return true;
}

void ReadFaultFromEnvironment() {
  std::call_once(environmentRead, [] {
    if (const char* spec = std::getenv("KORVELIN_FILE_FAULT")) {
      std::lock_guard lock(faultMutex);
      if (!ParseFault(spec, fault)) fault = Fault{};
    }
  });
}

// True when this call of `op` is the one to fail; errno is then set.
bool Injected(Op op) {
  ReadFaultFromEnvironment();
  std::lock_guard lock(faultMutex);
  if (fault.op != op) return false;
  if (++callsSoFar != fault.nth) return false;
  errno = fault.error;
  return true;
}

// --- failures ----------------------------------------------------------------

[[noreturn]] void Fail(const std::string& path, int error, bool opened) {
  throw FileWriteError(path, error ? error : EIO, opened);
}

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (Injected(Op::kWrite)) {
      const int error = errno;
      // A disk that fills up takes part of the data before it refuses.
      if (bytes.size() > 1) (void)!::write(fd, bytes.data(), bytes.size() / 2);
      errno = error;
      return false;
    }
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Sync(int fd) {
  if (Injected(Op::kFsync)) return false;
  return ::fsync(fd) == 0;
}

int OpenFile(const char* name, int flags, mode_t mode = 0) {
  if (Injected(Op::kOpen)) return -1;
  int fd;
  do fd = ::open(name, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The file a name stands for: a symbolic link (or a chain of them) is
// followed, so that the link stays and its target is replaced. A link to
// nothing names the file to be created. A loop of links is ELOOP.
std::string ResolvedTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) Fail(path, n < 0 ? errno : ENAMETOOLONG, false);
    buffer.resize(static_cast<std::size_t>(n));
    std::filesystem::path next(buffer);
    if (next.is_relative()) next = std::filesystem::path(target).parent_path() / next;
    target = next.string();
  }
  Fail(path, ELOOP, false);
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

bool Writable(const std::string& name) { return ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0; }

// The permissions a new file gets: 0666 less the umask, read without
// changing it (changing it for a moment would race with other threads
// that create files).
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      const unsigned long mask = std::strtoul(line.c_str() + 6, nullptr, 8);
      return static_cast<mode_t>(0666 & ~mask);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now; false with errno set when the close reports a failure
  // (a network folder tells a failed write only here).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The temporary file beside the target; removed unless it was renamed.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  const std::string& name() const { return name_; }
  void Kept() { name_.clear(); }

 private:
  std::string name_;
};

// Written where the file stands: the folder takes no new file, or the file
// is a device or a pipe. A longer content first reserves its space, so a
// full disk is found before the old content is touched; a shorter one is
// cut to its length after writing.
void WriteInPlace(const std::string& shown, const std::string& target, std::string_view bytes) {
  Descriptor fd(OpenFile(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) Fail(shown, errno, false);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) Fail(shown, errno, true);
  const bool regular = S_ISREG(st.st_mode);
  if (regular && static_cast<off_t>(bytes.size()) > st.st_size) {
    if (::fallocate(fd.get(), 0, st.st_size, static_cast<off_t>(bytes.size()) - st.st_size) != 0) {
      const int error = errno;
      if (error != EOPNOTSUPP && error != ENOSYS && error != EINVAL) {
        // A reservation that failed half-way may have lengthened the file.
        (void)!::ftruncate(fd.get(), st.st_size);
        Fail(shown, error, true);
      }
    }
  }
  if (!WriteAll(fd.get(), bytes)) Fail(shown, errno, true);
  if (regular && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) Fail(shown, errno, true);
  if (regular && !Sync(fd.get())) Fail(shown, errno, true);
  if (!fd.Close()) Fail(shown, errno, true);
}

// The temporary file's name: hidden, in the target's folder (a rename
// never crosses file systems), and short enough for the folder.
std::string TemporaryPattern(const std::string& folder, const std::string& target) {
  std::string name = std::filesystem::path(target).filename().string();
  if (name.size() > 200) name.resize(200);
  return (std::filesystem::path(folder) / ("." + name + ".XXXXXX")).string();
}

}  // namespace

bool WriteWhole(int fd, std::string_view bytes) { return WriteAll(fd, bytes); }

static bool IsTemporaryName(const std::string& name, std::string& target) {
  // "." + target + "." + six characters of mkostemp
  if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') return false;
  target = name.substr(1, name.size() - 8);
  return !target.empty();
}

int RemoveStaleTemporaries(const std::string& folder,
                           const std::function<bool(const std::string&)>& isTarget, int minAgeSeconds) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    std::string target;
    if (!IsTemporaryName(e->d_name, target) || !isTarget(target)) continue;
    const std::string path = (std::filesystem::path(folder) / e->d_name).string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < minAgeSeconds) continue;
    // A writer alive holds its lock; the lock of a killed one went with it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool SetFileFault(std::string_view spec) {
  ReadFaultFromEnvironment();
  std::lock_guard lock(faultMutex);
  Fault parsed;
  if (!ParseFault(spec, parsed)) return false;
  fault = parsed;
  callsSoFar = 0;
  return true;
}

namespace {

// The descriptor a name of the process's own open files stands for
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or -1. Such a
// name is a stream the caller set up (a pipe, a log opened for appending):
// it is written to as it is, never replaced.
int DescriptorOfName(const std::string& path) {
  int fd = -1;
  if (path == "/dev/stdout") fd = 1;
  else if (path == "/dev/stderr") fd = 2;
  else if (path == "/dev/stdin") fd = 0;
  else {
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
      const std::string p(prefix);
      if (path.size() > p.size() && path.size() <= p.size() + 6 && path.compare(0, p.size(), p) == 0 &&
          path.find_first_not_of("0123456789", p.size()) == std::string::npos)
        fd = std::atoi(path.c_str() + p.size());
    }
  }
  if (fd < 0 || ::fcntl(fd, F_GETFD) == -1) return -1;
  return fd;
}

// Output of this process not yet written stays before what the stream gets.
void FlushStandardStreams() { (void)std::fflush(nullptr); }

// A new temporary file beside `target` with the owner and permissions of
// the file it replaces; locked while it is written.
struct Temporary {
  TemporaryFile file;
  Descriptor fd;
  Descriptor held;
};

std::unique_ptr<Temporary> OpenTemporary(const std::string& path, const std::string& target, const std::string& folder,
                                         bool existed, const struct stat& old) {
  std::string pattern = TemporaryPattern(folder, target);
  const int raw = Injected(Op::kOpen) ? -1 : ::mkostemp(pattern.data(), O_CLOEXEC);
  if (raw < 0) Fail(path, errno, false);
  auto t = std::unique_ptr<Temporary>(new Temporary{TemporaryFile(pattern), Descriptor(raw), Descriptor(-1)});
  // Held until the file is renamed or removed: a temporary file nobody
  // holds is one a killed program left, which RemoveStaleTemporaries takes.
  t->held = Descriptor(::open(pattern.c_str(), O_RDONLY | O_CLOEXEC));
  if (t->held.get() >= 0) (void)::flock(t->held.get(), LOCK_EX | LOCK_NB);
  if (existed) {
    // Keeping the owner needs the right to give files away; without it the
    // file becomes the saver's, as every editor does it (the group is kept
    // where the saver belongs to it). The owner goes first: a change of
    // owner clears the set-user and set-group bits.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(t->fd.get(), old.st_uid, old.st_gid) != 0)
        (void)::fchown(t->fd.get(), static_cast<uid_t>(-1), old.st_gid);
    }
  }
  const mode_t mode = existed ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(t->fd.get(), mode) != 0) Fail(path, errno, true);
  return t;
}

// Syncs the written temporary file and renames it over the target. False
// (the temporary kept for the caller) when the folder refuses the rename
// of a file that is writable in place (a folder with the sticky bit).
bool RenameTemporary(Temporary& t, const std::string& path, const std::string& target, const std::string& folder,
                     bool existed) {
  if (!Sync(t.fd.get())) Fail(path, errno, true);
  if (!t.fd.Close()) Fail(path, errno, true);
  const bool renamed = !Injected(Op::kRename) && ::rename(t.file.name().c_str(), target.c_str()) == 0;
  if (!renamed) {
    const int error = errno;
    // A folder with the sticky bit (a shared /tmp) lets nobody replace
    // another user's file, though its owner may have let us write it.
    if ((error == EPERM || error == EACCES) && existed && Writable(target)) return false;
    Fail(path, error, true);
  }
  t.file.Kept();
  // The rename itself must reach the disk, or a crash can bring back the
  // old file after the program said it saved. The new file is in place by
  // now, so a folder that cannot be synced (some network file systems
  // refuse it) is no failure of the save.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  return true;
}

}  // namespace

bool IsStreamName(const std::string& path) {
  if (DescriptorOfName(path) >= 0) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  if (path.empty()) Fail(path, ENOENT, false);
  // A stream of this process (/dev/stdout into a pipe or a log) gets the
  // bytes where it stands: renaming over it would replace the log, and a
  // pipe has no name to rename over.
  if (const int stream = DescriptorOfName(path); stream >= 0) {
    FlushStandardStreams();
    if (!WriteAll(stream, bytes)) Fail(path, errno, true);
    return;
  }
  // A device or a pipe named by itself (/dev/null, a FIFO), or through a
  // link, is written as it is.
  {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      WriteInPlace(path, path, bytes);
      return;
    }
  }
  const std::string target = ResolvedTarget(path);
  const std::string folder = FolderOf(target);

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) Fail(path, EISDIR, false);
  // A file the user made read-only is kept from being written, as an
  // editor keeps it; replacing it through the folder would go around that.
  if (existed && !Writable(target)) Fail(path, errno, false);
  // A folder that takes no new file while the file itself is writable (a
  // colleague's shared folder) leaves only the write in place.
  if (existed && (!S_ISREG(old.st_mode) || !Writable(folder))) {
    WriteInPlace(path, target, bytes);
    return;
  }
  const auto temp = OpenTemporary(path, target, folder, existed, old);
  if (!WriteAll(temp->fd.get(), bytes)) Fail(path, errno, true);
  if (!RenameTemporary(*temp, path, target, folder, existed)) WriteInPlace(path, target, bytes);
}

// --- a file written piece by piece ---------------------------------------------

struct ReplacingFile::State {
  std::string path, target, folder;
  bool existed = false;
  int stream = -1;                   // a stream or device written as it is
  Descriptor device{-1};             // a device or pipe opened by its name
  std::unique_ptr<Temporary> temp;   // the new file beside the old one
  bool inMemory = false;             // in place once whole (a folder that takes no new file)
  std::string buffer;
  bool committed = false;
};

namespace {
constexpr std::size_t kReplacingBuffer = 1 << 20;
}

ReplacingFile::ReplacingFile(const std::string& path) : s_(std::make_unique<State>()) {
  State& s = *s_;
  s.path = path;
  if (path.empty()) Fail(path, ENOENT, false);
  if (const int stream = DescriptorOfName(path); stream >= 0) {
    FlushStandardStreams();
    s.stream = stream;
    return;
  }
  {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      s.device = Descriptor(OpenFile(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
      if (s.device.get() < 0) Fail(path, errno, false);
      s.stream = s.device.get();
      return;
    }
  }
  s.target = ResolvedTarget(path);
  s.folder = FolderOf(s.target);
  struct stat old {};
  s.existed = ::stat(s.target.c_str(), &old) == 0;
  if (s.existed && S_ISDIR(old.st_mode)) Fail(path, EISDIR, false);
  if (s.existed && !Writable(s.target)) Fail(path, errno, false);
  if (s.existed && !Writable(s.folder)) {
    s.inMemory = true;
    return;
  }
  s.temp = OpenTemporary(path, s.target, s.folder, s.existed, old);
}

ReplacingFile::~ReplacingFile() = default;

void ReplacingFile::Flush() {
  State& s = *s_;
  if (s.inMemory || s.buffer.empty()) return;
  const int fd = s.stream >= 0 ? s.stream : s.temp->fd.get();
  if (!WriteAll(fd, s.buffer)) Fail(s.path, errno, true);
  s.buffer.clear();
}

void ReplacingFile::Append(std::string_view bytes) {
  State& s = *s_;
  if (s.committed) throw std::logic_error("ReplacingFile: written after Commit");
  s.buffer.append(bytes);
  if (s.buffer.size() >= kReplacingBuffer) Flush();
}

void ReplacingFile::Commit() {
  State& s = *s_;
  if (s.committed) return;
  if (s.inMemory) {
    WriteInPlace(s.path, s.target, s.buffer);
  } else {
    Flush();
    if (s.stream < 0 && !RenameTemporary(*s.temp, s.path, s.target, s.folder, s.existed)) {
      // The folder refused the rename: the whole text, read back from
      // the temporary file, goes in place.
      std::ifstream in(s.temp->file.name(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (!in.good() && !in.eof()) Fail(s.path, EIO, true);
      WriteInPlace(s.path, s.target, bytes);
    }
    if (s.device.get() >= 0 && !s.device.Close()) Fail(s.path, errno, true);
  }
  s.committed = true;
}

}  // namespace korvelin

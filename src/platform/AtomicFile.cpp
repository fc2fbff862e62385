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
#include <mutex>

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

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  if (path.empty()) Fail(path, ENOENT, false);
  const std::string target = ResolvedTarget(path);
  const std::string folder = FolderOf(target);

  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) Fail(path, EISDIR, false);
  // A file the user made read-only is kept from being written, as an
  // editor keeps it; replacing it through the folder would go around that.
  if (existed && !Writable(target)) Fail(path, errno, false);
  // A device or a pipe is not a file to replace (/dev/null, /dev/stdout);
  // a folder that takes no new file while the file itself is writable (a
  // colleague's shared folder) leaves only the write in place.
  if (existed && (!S_ISREG(old.st_mode) || !Writable(folder))) {
    WriteInPlace(path, target, bytes);
    return;
  }

  std::string pattern = TemporaryPattern(folder, target);
  const int raw = Injected(Op::kOpen) ? -1 : ::mkostemp(pattern.data(), O_CLOEXEC);
  if (raw < 0) Fail(path, errno, false);
  TemporaryFile temp(pattern);
  Descriptor fd(raw);
  // Held until the file is renamed or removed: a temporary file nobody
  // holds is one a killed program left, which RemoveStaleTemporaries takes.
  Descriptor held(::open(pattern.c_str(), O_RDONLY | O_CLOEXEC));
  if (held.get() >= 0) (void)::flock(held.get(), LOCK_EX | LOCK_NB);

  if (existed) {
    // Keeping the owner needs the right to give files away; without it the
    // file becomes the saver's, as every editor does it (the group is kept
    // where the saver belongs to it). The owner goes first: a change of
    // owner clears the set-user and set-group bits.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
    }
  }
  const mode_t mode = existed ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd.get(), mode) != 0) Fail(path, errno, true);
  if (!WriteAll(fd.get(), bytes)) Fail(path, errno, true);
  if (!Sync(fd.get())) Fail(path, errno, true);
  if (!fd.Close()) Fail(path, errno, true);

  const bool renamed = !Injected(Op::kRename) && ::rename(temp.name().c_str(), target.c_str()) == 0;
  if (!renamed) {
    const int error = errno;
    // A folder with the sticky bit (a shared /tmp) lets nobody replace
    // another user's file, though its owner may have let us write it.
    if ((error == EPERM || error == EACCES) && existed && Writable(target)) {
      WriteInPlace(path, target, bytes);
      return;
    }
    Fail(path, error, true);
  }
  temp.Kept();

  // The rename itself must reach the disk, or a crash can bring back the
  // old file after the program said it saved. The new file is in place by
  // now, so a folder that cannot be synced (some network file systems
  // refuse it) is no failure of the save.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
}

}  // namespace korvelin

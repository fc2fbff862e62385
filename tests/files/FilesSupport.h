#pragma once
// Helpers of the file-safety tests: scratch folders, whole-file bytes,
// programs started with an argument list (never through a shell), and a
// small file system of its own for full-disk cases.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvelin::files_test {

namespace fs = std::filesystem;

// A fresh folder under `parent`, removed with everything in it afterwards.
class Scratch {
 public:
  explicit Scratch(const std::string& parent = fs::temp_directory_path().string()) {
    std::string pattern = parent + "/korvelin-files-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    // A folder a test made read-only must become writable again to go.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The names in a folder, sorted: a temporary file left behind shows here.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  int exit = -1;  // the exit code, or -1 when the program did not exit
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a path) with stdout and stderr taken into files of
// `scratch`, with `env` added to the environment, in the folder `cwd`
// (empty: this process's).
inline Outcome RunProgram(const std::vector<std::string>& argv, const std::string& scratch,
                   const std::vector<std::string>& env = {}, const std::string& cwd = "") {
  const std::string outName = scratch + "/.stdout", errName = scratch + "/.stderr";
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Outcome o;
  o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadBytes(outName);
  o.err = ReadBytes(errName);
  fs::remove(outName);
  fs::remove(errName);
  return o;
}

// A small tmpfs mounted on a folder inside this test process's own mount
// namespace: nothing stays mounted after the process, and tests running in
// parallel never see each other's. Refused without the right to mount
// (an unprivileged user, a container without CAP_SYS_ADMIN).
class SmallDisk {
 public:
  // True when mounted; otherwise why() says what refused it.
  bool Mount(const std::string& folder, std::size_t bytes) {
    if (::unshare(CLONE_NEWNS) != 0) return Refused("unshare", errno);
    // Mounts made here must not travel back to the parent namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Refused("private /", errno);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("korvelin-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      return Refused("mount tmpfs", errno);
    folder_ = folder;
    return true;
  }
  ~SmallDisk() {
    if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  const std::string& why() const { return why_; }

 private:
  bool Refused(const char* step, int error) {
    why_ = std::string(step) + ": " + std::strerror(error);
    return false;
  }
  std::string folder_;
  std::string why_;
};

// Fills the file system of `path` until it takes no more byte.
inline void Fill(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  const std::string block(4096, 'x');
  for (;;) {
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  // The last page may take a few bytes more.
  while (::write(fd, "x", 1) == 1) {
  }
  ::close(fd);
}

}  // namespace korvelin::files_test

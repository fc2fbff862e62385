#include "platform/RowFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/AtomicFile.h"

namespace korvelin {

RowFile::RowFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) fd_ = STDOUT_FILENO;
}

RowFile::~RowFile() {
  if (fd_ > STDOUT_FILENO) ::close(fd_);
}

void RowFile::Open() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    fd_ = -1;
    throw FileWriteError(path_, errno, false);
  }
  struct stat st {};
  regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void RowFile::Put(std::string_view bytes) {
  if (WriteWhole(fd_, bytes)) {
    whole_ += static_cast<long long>(bytes.size());
    return;
  }
  const int error = errno ? errno : EIO;
  // A full disk may have taken part of the row: the file goes back to its
  // whole rows.
  if (regular_) (void)!::ftruncate(fd_, static_cast<off_t>(whole_));
  throw FileWriteError(path_.empty() ? "standard output" : path_, error, true);
}

void RowFile::Write(std::string_view row) {
  if (fd_ == STDOUT_FILENO) {
    Put(row);
    return;
  }
  if (!headerHeld_ && fd_ < 0) {
    header_ = std::string(row);
    headerHeld_ = true;
    return;
  }
  if (fd_ < 0) {
    Open();
    Put(header_);
  }
  Put(row);
}

void RowFile::Close() {
  if (fd_ == STDOUT_FILENO) return;
  if (fd_ < 0) {
    Open();
    Put(header_);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw FileWriteError(path_, errno, true);
}

std::string WhyNotWritable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  if (fs::is_directory(p, ec)) return std::strerror(EISDIR);
  if (fs::exists(p, ec)) {
    if (::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    return "";
  }
  const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + folder.string() + " takes no new file (" + std::strerror(errno) + ")";
  return "";
}

}  // namespace korvelin

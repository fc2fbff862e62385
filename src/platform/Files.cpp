#include "platform/Files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Errors.h"

namespace korvelin {

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const auto slash = path.find_last_of('/');
  const auto start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < start) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string ExtractFilePath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool DeleteFileIfExists(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return !FileExists(path);
}

std::vector<std::string> ReadTextLines(const std::string& path, bool& lastLineEnded) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError(path + ": " + std::strerror(errno ? errno : ENOENT));
  std::vector<std::string> lines;
  std::string line;
  lastLineEnded = true;
  while (std::getline(in, line)) {
    // getline meets the end of the file only on a line without its end.
    lastLineEnded = !in.eof();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  if (in.bad()) throw FileError(path + ": " + std::strerror(errno ? errno : EIO));
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  bool lastLineEnded = true;
  return ReadTextLines(path, lastLineEnded);
}

}  // namespace korvelin

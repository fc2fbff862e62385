#pragma once
// A fresh folder for one test, removed with everything in it afterwards,
// and a snapshot of what a folder holds, to show that a reader changed no
// file of the user's.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>

namespace korvelin::testing {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvelin-rel-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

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
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Every file of a folder with its bytes and modification time.
struct FolderSnapshot {
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
  bool operator==(const FolderSnapshot&) const = default;
};

inline FolderSnapshot Snapshot(const std::string& folder) {
  FolderSnapshot s;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    s.files[e.path().filename().string()] = {ReadBytes(e.path().string()), e.last_write_time()};
  return s;
}

}  // namespace korvelin::testing

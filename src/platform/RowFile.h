#pragma once
// A table that a long job writes row by row (the sweep table): each row
// reaches the file with one write of its own, so that a program killed at
// any moment leaves whole rows; a write that fails part-way (a full disk)
// is taken back to the end of the last whole row, so that the file still
// ends with whole rows; and the file is created, or an existing one
// emptied, only when the first row after the header is ready, so that a
// job that fails before its first row leaves the old file as it was.
#include <string>
#include <string_view>

namespace korvelin {

class RowFile {
 public:
  // An empty path: standard output, written as the rows come.
  explicit RowFile(std::string path);
  ~RowFile();
  RowFile(const RowFile&) = delete;
  RowFile& operator=(const RowFile&) = delete;

  // The first call gives the header (held until the first row), every
  // later one a row; each ends with its line end. Throws FileWriteError
  // ("<path>: <the system's reason>") when the file cannot be created or
  // written; the file then ends with the rows written before.
  void Write(std::string_view row);
  // The end of the table: a table without rows is its header alone.
  // Throws FileWriteError when the file cannot be written or closed.
  void Close();
  const std::string& path() const { return path_; }

 private:
  void Open();
  void Put(std::string_view bytes);

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;
  bool headerHeld_ = false;
  std::string header_;
  long long whole_ = 0;  // bytes of whole rows in the file
};

// Why `path` cannot be written as a new or replaced file, "" when it can:
// it is a folder, it is read-only, or its folder does not exist or takes
// no new file. Checked before a job starts, so that it fails before it
// writes anything.
std::string WhyNotWritable(const std::string& path);

}  // namespace korvelin

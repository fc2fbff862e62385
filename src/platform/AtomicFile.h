#pragma once
// Files that replace a user's file: written beside it under a temporary name,
// flushed to the disk and renamed over it, so that a full disk, a lost
// network folder or a killed program leaves either the old file or the new
// one, never a cut file.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace korvelin {

// The failure of WriteFileReplacing. what() is "<path>: <the system's
// reason>"; a caller with a wording of its own takes the parts.
class FileWriteError : public FileError {
 public:
  FileWriteError(const std::string& path, int code, bool opened);
  const std::string& path() const noexcept { return path_; }
  // The errno value of the failure.
  int code() const noexcept { return code_; }
  // The system's text for code(), such as "No space left on device".
  std::string reason() const;
  // False when the file could not even be opened or created (no such
  // folder, no right to write, a folder given as the file): nothing was
  // written. True when the failure came later (a full disk, a lost network
  // folder), after the file had been opened.
  bool opened() const noexcept { return opened_; }

 private:
  std::string path_;
  int code_;
  bool opened_;
};

// Creates `path`, or replaces it, with exactly `bytes`. A symbolic link is
// followed (the file it points to is replaced, the link stays); the
// permissions, and where allowed the owner, of a file that existed are
// kept. A file without the right to write is refused, as opening it would
// be. Where the folder is not writable but the file is, and for a device
// or a pipe, the file is written in place (there is no other way); space
// for a longer file is then reserved first, so a full disk still leaves
// the old content. On failure the old file is as it was, no temporary file
// is left, and FileWriteError says "<path>: <the system's reason>".
// A name of one of the process's own open files (/dev/stdout, /dev/fd/3)
// is written where that stream stands (a pipe, a log opened for
// appending), and so is a device or a pipe named by itself: neither is
// renamed over.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

// Whether `path` is written as a stream rather than replaced: a name of
// one of the process's open files, or a device, pipe or socket.
bool IsStreamName(const std::string& path);

// WriteFileReplacing for a file too large to hold in memory: the bytes are
// appended piece by piece to the temporary file (or straight to a stream
// or device), and Commit puts the whole file in place. Destroyed without
// Commit, the temporary file is removed and the old file stays as it was.
class ReplacingFile {
 public:
  // Throws FileWriteError when the file cannot be created.
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  void Append(std::string_view bytes);
  void Commit();

 private:
  void Flush();
  struct State;
  std::unique_ptr<State> s_;
};

// Fault injection for tests that cannot fill a disk (no right to mount a
// small file system). `spec` is "OP:N" or "OP:N:ERRNO": the N-th call of
// OP from now on fails, OP being open, write, fsync or rename, ERRNO one of
// ENOSPC, EDQUOT, EIO, EACCES, EROFS (ENOSPC for write, EIO for fsync,
// EACCES for open and rename when left out). A failing write first writes
// half of its bytes, as a disk that fills up does. An empty spec clears the
// fault. Without a call, the environment variable KORVELIN_FILE_FAULT is
// read once, so a child process (korvelin-batch) can be given a fault too.
// Returns false (and sets nothing) for a spec it does not understand.
bool SetFileFault(std::string_view spec);

// The temporary files WriteFileReplacing leaves when its program is killed
// (".NAME.XXXXXX" beside NAME) removed from `folder`: those whose NAME
// `isTarget` takes, at least `minAgeSeconds` old, and held by no writer
// (a writer holds a lock on its temporary file until it is renamed).
// Returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder,
                           const std::function<bool(const std::string&)>& isTarget,
                           int minAgeSeconds = 60);

// Writes all of `bytes` to the open file `fd` (the writes of the fault seam
// included); false with errno set when the system took less.
bool WriteWhole(int fd, std::string_view bytes);

}  // namespace korvelin

// The input-file reader on arbitrary bytes: it must end with the data set
// read, a message, or a FileError, never a crash or a hang.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() /
       ("korvelin-fuzz-inp-" + std::to_string(getpid()) + ".inp"))
          .string();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  korvelin::ScriptedDialogs dialogs;
  korvelin::TDataMod dm(dialogs);
  dm.FileName = path;
  try {
    dm.ReadInputFile();
  } catch (const korvelin::FileError&) {
  }
  return 0;
}

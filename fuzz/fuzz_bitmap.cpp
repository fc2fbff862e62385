// Opening an arbitrary file as a graph bitmap, the way "Open graph " reads
// it (an image reader on the chosen file, its format told by the name and
// the content): either a picture with a size or a failure with a reason,
// never a crash, and never more memory than the reader's allocation limit.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdint>

#include "FuzzSupport.h"

// The program reads pictures with its application object in place (some
// image formats need fonts); the offscreen platform needs no display.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = korvelin::fuzz::WriteScratchFile("graph.bmp", data, size);
  QImageReader reader(QString::fromLocal8Bit(path.c_str()));
  QImage image;
  const bool loaded = reader.read(&image);
  // A failed read may leave a partly decoded picture behind: the page goes
  // by the result and keeps its own picture then.
  if (loaded) KORVELIN_FUZZ_CHECK(!image.isNull() && image.width() > 0 && image.height() > 0);
  if (!loaded) KORVELIN_FUZZ_CHECK(!reader.errorString().isEmpty());
  return 0;
}

// Opening an arbitrary file as a graph bitmap ("Open graph "): the load
// either gives a picture with a size or fails, never crashes, and never
// takes more memory than the image reader's allocation limit allows.
#include <QImage>
#include <QImageReader>
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QImage image;
  const bool loaded = image.loadFromData(data, static_cast<int>(size), "BMP");
  KORVELIN_FUZZ_CHECK(loaded == !image.isNull());
  if (loaded) KORVELIN_FUZZ_CHECK(image.width() > 0 && image.height() > 0);
  return 0;
}

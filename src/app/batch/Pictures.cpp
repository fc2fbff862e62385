#include "app/batch/Pictures.h"

#include "platform/Modules.h"

namespace korvelin::batch {

const PictureFiles* Pictures(std::string& why) {
#ifdef KORVELIN_HAVE_QTGUI
  static std::string error;
  static const PictureFiles* const pictures = LoadModule<PictureFiles>("pictures", KORVELIN_VERSION, error);
  if (!pictures) why = error;
  return pictures;
#else
  why = "graphs need QtGui, which this build lacks";
  return nullptr;
#endif
}

}  // namespace korvelin::batch

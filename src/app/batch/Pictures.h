#pragma once
// The picture files for the commands that save pictures: the on-demand
// module libkorvelin-pictures.so (graphics/PictureFiles.h), opened on the
// first call, so that the commands that draw nothing never load Qt.
#include <string>

#include "graphics/PictureFiles.h"

namespace korvelin::batch {

// The pictures, or null with the reason in `why` (a build without QtGui, or
// a module that cannot be loaded).
const PictureFiles* Pictures(std::string& why);

}  // namespace korvelin::batch

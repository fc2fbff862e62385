#pragma once
// The program's own pictures, drawn in code: the logo of the Intro page
// (also the window icon) and the explanatory figure of the Figure page.
#include <QPixmap>

namespace korvelin {

QPixmap LogoPicture(int size);
// The schematic block diagram of an irrigated area with its water flows,
// 545 x 430 pixels.
QPixmap FigurePicture();

}  // namespace korvelin

#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvelin {

QFont FixedFont(int pixelSize, bool bold) {
  QFont font = QFontDatabase::families().contains(QStringLiteral("Liberation Mono"))
                   ? QFont(QStringLiteral("Liberation Mono"))
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace korvelin

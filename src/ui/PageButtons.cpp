/*
 * Builds a page's buttons from a table, storing each through the caller's pointer; the page, as Qt
 * parent, deletes them.
 */
#include "ui/PageButtons.h"

#include <QPushButton>
#include <QString>

namespace korvelin {

void MakePageButtons(QWidget* page, std::initializer_list<PageButton> buttons) {
  for (const PageButton& b : buttons) {
    *b.button = new QPushButton(QString::fromLatin1(b.caption), page);
    (*b.button)->setObjectName(QString::fromLatin1(b.name));
    (*b.button)->setGeometry(b.place);
    (*b.button)->setToolTip(QString::fromLatin1(b.hint));
  }
}

}  // namespace korvelin

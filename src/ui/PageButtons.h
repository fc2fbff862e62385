#pragma once
// The row of buttons under a page (Output, Graphics): each made once from
// one line of a table, with its object name (the tests and the screen
// reader find it by that), its place, caption and hint.
#include <QRect>
#include <initializer_list>

class QPushButton;
class QWidget;

namespace korvelin {

struct PageButton {
  QPushButton** button;  // where the new button is kept
  const char* name;
  QRect place;
  const char* caption;
  const char* hint;
};

void MakePageButtons(QWidget* page, std::initializer_list<PageButton> buttons);

}  // namespace korvelin

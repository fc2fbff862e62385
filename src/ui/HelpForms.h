#pragma once
// The Help menu's windows: the user manual (the Markdown manual shipped
// with the program, rendered by Qt, so no browser is needed) and the About
// text with the version and the licences.
#include <QString>
#include <QTextEdit>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace korvelin {

// The manual's Markdown text: the installed copy beside the program
// (share/korvelin/manual.md), else the copy built into the program.
QString ManualMarkdown();

// The About box's text (plain text).
QString AboutText();

inline constexpr const char* kProgramLicence = "GNU General Public License, version 3 or later";

// The manual's text: read-only rich text that a screen reader reads as a
// document; a click on a link follows it (a heading of the manual, or a
// page outside the program in the desktop's browser).
class TManualText : public QTextEdit {
  Q_OBJECT
 public:
  explicit TManualText(QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

// The manual's window: a list of its headings beside the text (a click
// jumps to the heading), and Ctrl+F to find a word.
class TManualForm : public QWidget {
  Q_OBJECT
 public:
  explicit TManualForm(QWidget* parent = nullptr);
  QTextEdit* Browser() const { return browser_; }
  QTreeWidget* Contents() const { return contents_; }
  QLineEdit* FindField() const { return find_; }

  // Jumps to the heading of entry `index` of the contents (in their order).
  void JumpToHeading(int index);
  // Finds the next (or previous) place of the find field's text, from the
  // text's cursor on, wrapping round at the end; false when it is nowhere.
  bool FindNext(bool backwards = false);
  // Shows the find row and puts the focus in it (Ctrl+F).
  void StartFind();

 private:
  void FillContents();

  QTextEdit* browser_;
  QTreeWidget* contents_;
  QWidget* findRow_;
  QLineEdit* find_;
  QLabel* findState_;
};

}  // namespace korvelin

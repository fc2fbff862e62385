#pragma once
// The Help menu's windows: the user manual (the Markdown manual shipped
// with the program, rendered by Qt, so no browser is needed) and the About
// text with the version and the licences.
#include <QString>
#include <QWidget>

class QTextBrowser;

namespace korvelin {

// The manual's Markdown text: the installed copy beside the program
// (share/korvelin/manual.md), else the copy built into the program.
QString ManualMarkdown();

// The About box's text (plain text).
QString AboutText();

inline constexpr const char* kProgramLicence = "GNU General Public License, version 3 or later";

class TManualForm : public QWidget {
  Q_OBJECT
 public:
  explicit TManualForm(QWidget* parent = nullptr);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace korvelin

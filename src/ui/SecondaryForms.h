#pragma once
// The four windows besides the main window. All are created once at start-up,
// only shown and hidden, and destroyed with the program.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include "ui/BaseForm.h"

namespace korvelin {

// Shows a window, or brings it to the front when it is already visible.
void ShowOrRaise(QWidget* window);
// The same; the first time the window opens beside `anchor` (to its right
// where the screen has room, otherwise a little below and to the right of
// its top-left corner).
void ShowBeside(QWidget* window, const QWidget* anchor);

// The closing window: shown instead of closing the main window; its
// "Finish" button and its own close box end the program.
class TCloseForm : public TBaseForm {
  Q_OBJECT
 public:
  explicit TCloseForm(QWidget* parent = nullptr);
  void Finish_ButtonClick();

  QPlainTextEdit* Finish_MemoMemo;
  QPushButton* Finish_Button;

 signals:
  // The program is to end (the application's event loop is told to stop).
  void TerminateRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

class TInputSymbolsForm : public TBaseForm {
  Q_OBJECT
 public:
  explicit TInputSymbolsForm(QWidget* parent = nullptr);
  QPlainTextEdit* InputSymbolsMemo;
  QPushButton* InputSymbolsButton;
};

class TOutputSymbolsForm : public TBaseForm {
  Q_OBJECT
 public:
  explicit TOutputSymbolsForm(QWidget* parent = nullptr);
  QScrollArea* OutputSymbolsScrollBox;
  QPlainTextEdit* OutputSymbolsMemo;
};

// The warning window has no status bar: a plain window with one memo, filled
// by the Output page with the warnings of the last time step.
class TWarningForm : public QWidget {
  Q_OBJECT
 public:
  explicit TWarningForm(QWidget* parent = nullptr);
  QPlainTextEdit* WarningMemo;
  // Replaces the list by these lines (the callers frame the warnings with
  // an empty line before and after).
  void SetWarningLines(const std::vector<std::string>& lines);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

}  // namespace korvelin

#pragma once
// The Output page: the result file, the frequency file or the input errors
// as text; the category panel; the group table as a grid with its
// clipboard button; and the buttons "See graph", "Save group", "Output
// groups", "Close output", "Symbols", "Group file" and "Open output file".
// The work on lines, series and files is the output side's core
// (results/OutputSide.h); this page shows what it leaves behind.
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "results/OutputGroup.h"
#include "ui/RunState.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
#include <QPlainTextEdit>
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace korvelin {

inline constexpr const char* kOutputStatus =
    "Click \"Output groups\" or \"Group file\" to see graphs. Alternatively click \"Output file\" to open an "
    "output file to make graphs.";
inline constexpr const char* kOutputOpenStatus =
    "Click \"Output group\" or \"Group file\" to see graphs. Alternatively click \"Output file\" to open an "
    "output file to make graphs.";
inline constexpr const char* kGroupSaveStatus = "Group data are saved as *.PRN files for spreadsheet use";
inline constexpr const char* kClipboardMessage = "The data are on the clipboard to be pasted elsewhere.";
inline constexpr const char* kNoOutputFile = "No output file was selected";
inline constexpr const char* kNoOutputGroup = "No output group was selected";
inline constexpr const char* kAquiferBottomMessage =
    "The watertable reached the bottom of the aquifer. The output can be partially seen, but the calculations "
    "cannot be continued. Please adjust the input and start the procedure again.";
inline constexpr const char* kResultFilter = "Result files (*.res)|*.res";
inline constexpr const char* kGroupFilter = "PRN files (*.prn)|*.prn";

// What the page needs of the main window.
struct OutputPageLinks {
  TRunState* State = nullptr;
  const bool* AquiferBottomReached = nullptr;  // the engine's flag
  const int* StepsDone = nullptr;              // the engine's count of blocks written in this run
  QAction* GroupSave = nullptr;   // bound to "Save group"
  QAction* GroupOpen = nullptr;   // bound to "Group file"
  QAction* OutputOpen = nullptr;  // bound to "Open output file"
  QAction* ExportCsv = nullptr;   // the File menu's "Export CSV..."
  std::function<void(const QString&)> ShowStatus;
  std::function<void(bool)> SetInputSaveEnabled;
  std::function<void()> ShowOutputPage;   // makes this page the visible one
  std::function<void()> ShowInputPage;
  std::function<void()> ShowSymbols;      // the output symbols window
  std::function<void()> ViewGraph;        // "See graph" (the Graphics page's handler)
  // The warning window: fill its list and show it, or hide it.
  std::function<void(const std::vector<std::string>&)> ShowWarnings;
  std::function<void()> HideWarnings;
};

class TOutputPage : public QWidget {
  Q_OBJECT
 public:
  // With the actions of `links` given, the page connects their triggers to
  // its handlers.
  TOutputPage(TDataMod& dm, Dialogs& dialogs, OutputPageLinks links, QWidget* parent = nullptr);

  // The group the graphs draw: presence flags, block count and unit.
  TOutputGroup& Group() { return group_; }

  void Output_TabSheetShow();
  // "Open output file"; true when a result file was read.
  bool OutputOpen_Execute();
  // The same with the file chosen already (the command line, a drop, the
  // recent files).
  bool OpenOutputPath(const std::string& path);
  void Group_ButtonClick();
  void Go_ButtonClick();
  void Cancel_ButtonClick();
  void CloseOutput_ButtonClick();
  void ClipButtonClick();
  void OutputSymbols_ButtonClick();
  void GroupSave_Execute();
  void GroupOpen_Execute();
  // "Export CSV...": the result file on the page as CSV.
  void ExportCsv_Execute();
  // "Save as CSV": the group table as CSV.
  void TableCsvButtonClick();

  // For tests and the main window.
  QPlainTextEdit* Memo() const { return memo_; }
  QTableWidget* Grid() const { return grid_; }
  QFrame* CategoryPanel() const { return panel_; }
  QRadioButton* Option(int number) const;  // RadioButton1 .. RadioButton13
  QPushButton* Button(const char* objectName) const;
  QLabel* Picture() const { return picture_; }
  QWidget* ClipNote() const { return clipMemo_; }

 signals:
  // A result file was opened and is shown (its path).
  void ResultFileOpened(const QString& path);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowLines(const std::vector<std::string>& lines, int height);
  void ShowTable();
  std::vector<std::vector<std::string>> GridCells() const;
  void SetMemoHeight(int height);
  void ShowStatus(const char* text);
  std::string Folder(FileDialogId id) const;
  const OutputCategory* SelectedCategory() const;
  Dialogs& dialogs() { return dialogs_; }

  TDataMod& dm_;
  Dialogs& dialogs_;
  OutputPageLinks links_;
  TRunState fallbackState_;
  TRunState& state_;
  TOutputGroup group_;

  QPlainTextEdit* memo_ = nullptr;
  QLabel* picture_ = nullptr;
  QFrame* panel_ = nullptr;
  std::vector<QRadioButton*> options_;
  QPushButton* goButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QPushButton* clipButton_ = nullptr;
  QPushButton* tableCsvButton_ = nullptr;
  QPlainTextEdit* clipMemo_ = nullptr;
  QPushButton* viewGraphButton_ = nullptr;
  QPushButton* saveGroupButton_ = nullptr;
  QPushButton* groupButton_ = nullptr;
  QPushButton* closeOutputButton_ = nullptr;
  QPushButton* symbolsButton_ = nullptr;
  QPushButton* groupOpenButton_ = nullptr;
  QPushButton* outputFileButton_ = nullptr;
  // The result file the page shows or last showed ("" before any).
  std::string resultFile_;
  bool inShow_ = false;
  bool memoFull_ = true;
};

}  // namespace korvelin

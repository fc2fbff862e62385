#pragma once
// The Graphics page: the image area with the drawn graph or an opened
// bitmap, a decorative picture when no graph is requested, and the buttons
// "Group file", "Output file", "Symbols", "Save graph" and "Open graph ".
// Also the handlers around the drawing: the page's show handler, "See
// graph" of the Output page, saving and opening graph bitmaps, and the File
// menu's print command.
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "data/DataMod.h"
#include "graphics/CanvasRecorder.h"
#include "graphics/DrawGraph.h"
#include "platform/Dialogs.h"
#include "results/OutputGroup.h"
#include "ui/RunState.h"

class QAction;
class QLabel;
class QPushButton;

namespace korvelin {

inline constexpr const char* kGraphicsStatus =
    "Graphics presentations of output data can be seen and saved. Use \"Output file\" to open an output file "
    "and make graphs.";
inline constexpr const char* kGraphNotSaved = "The graph was not saved";
inline constexpr const char* kGraphSavedIn = "The graph was saved in  ";
inline constexpr const char* kNoImageSelected = "No image file was selected";

// What the page needs of the main window.
struct GraphicsPageLinks {
  TRunState* State = nullptr;      // GraphRequested, NoGraph, the current file and the dialog folders
  const TOutputGroup* Group = nullptr;
  QAction* GraphSave = nullptr;    // enabled by the first drawing
  QAction* GroupOpen = nullptr;    // bound to "Group file"
  QAction* OutputOpen = nullptr;   // bound to "Output file"
  std::function<void(const QString&)> ShowStatus;
  std::function<void(bool)> SetInputSaveEnabled;
  std::function<void()> ShowOutputPage;
  std::function<void()> ShowGraphicsPage;  // makes this page the visible one
  std::function<void()> ShowSymbols;       // the output symbol list
};

class TGraphicsPage : public QWidget {
  Q_OBJECT
 public:
  TGraphicsPage(TDataMod& dm, Dialogs& dialogs, GraphicsPageLinks links, QWidget* parent = nullptr);

  // The page became the visible page.
  void Graphics_TabSheetShow();
  // The Output page's "See graph".
  void ViewGraph_ButtonClick();
  void GraphSave_Execute();
  void GraphOpen_Execute();
  // Hands the file named by FileName to the print system (CUPS lp).
  void FilePrint_Execute();

  // The picture of the image area (drawn or opened), at the graph's own
  // size; the screen shows it at the screen's pixel ratio.
  const QImage& Picture() const { return picture_; }
  // The picture as the image area shows it.
  QImage ScreenPicture() const;
  bool GraphImageVisible() const;
  bool DecorationVisible() const;
  QPushButton* SaveGraphButton() const { return saveGraphButton_; }
  QPushButton* ShowSymbolsButton() const { return showSymbolsButton_; }
  // The program that FilePrint_Execute starts ("lp"); tests put another in.
  void SetPrintProgram(const QString& program) { printProgram_ = program; }

 private:
  // The current file (the state's): the graph's footer names it, Print
  // prints it.
  std::string CurrentFile() const;
  // Puts the picture on show; `screen` is a copy made for the screen's
  // pixel ratio (an opened SVG drawing), else one is drawn from the drawing.
  void ShowPicture(const QImage* screen = nullptr);
  void ShowGraphLook(bool graph);
  Dialogs& dialogs() { return dialogs_; }

  TDataMod& dm_;
  Dialogs& dialogs_;
  GraphicsPageLinks links_;
  QImage picture_;
  // How the picture was drawn; null for an opened picture.
  std::unique_ptr<CanvasRecorder> drawing_;
  GraphScale scale_;
  QLabel* graphImage_ = nullptr;
  QLabel* decoration_ = nullptr;
  QPushButton* groupFileButton_ = nullptr;
  QPushButton* outputFileButton_ = nullptr;
  QPushButton* showSymbolsButton_ = nullptr;
  QPushButton* saveGraphButton_ = nullptr;
  QPushButton* seeGraphButton_ = nullptr;
  bool showingOpenedGraph_ = false;  // an opened bitmap is being put on show: no drawing over it
  bool inShow_ = false;
  QString printProgram_ = QStringLiteral("lp");
};

}  // namespace korvelin

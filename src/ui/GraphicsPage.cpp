#include "ui/GraphicsPage.h"

#include <QAction>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <algorithm>

#include "platform/Files.h"
#include "platform/Errors.h"
#include "qtgui/GraphFile.h"
#include "qtgui/ImageCanvas.h"
#include "qtgui/QtText.h"
#include "results/OutputSide.h"
#include "ui/PageButtons.h"

namespace korvelin {

namespace {


// A name typed without an extension gets ".bmp".
std::string WithBmpExtension(const std::string& path) {
  const std::string name = ExtractFileName(path);
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + ".bmp";
}

int DotsInName(const std::string& path) {
  const std::string name = ExtractFileName(path);
  return static_cast<int>(std::count(name.begin(), name.end(), '.'));
}

// The decorative picture: a small field with its water table and a bar
// graph over it.
QPixmap DecorativePicture() {
  QPixmap pixmap(142, 168);
  pixmap.fill(QColor(250, 255, 245));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(0, 0, 142, 96), QColor(214, 234, 248));
  p.setBrush(QColor(253, 213, 138));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPoint(116, 22), 12, 12);
  p.fillRect(QRect(0, 96, 142, 72), QColor(192, 160, 112));
  p.fillRect(QRect(0, 90, 142, 8), QColor(0, 128, 0));
  QPainterPath water;
  water.moveTo(0, 130);
  water.cubicTo(40, 122, 90, 140, 142, 128);
  water.lineTo(142, 168);
  water.lineTo(0, 168);
  water.closeSubpath();
  p.setBrush(QColor(120, 170, 230));
  p.drawPath(water);
  const int heights[] = {34, 52, 44, 62, 40};
  const QColor colours[] = {QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 0, 0), QColor(0, 128, 128),
                            QColor(128, 0, 0)};
  for (int i = 0; i < 5; ++i) p.fillRect(QRect(18 + 22 * i, 84 - heights[i], 14, heights[i]), colours[i]);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  p.drawLine(12, 84, 132, 84);
  p.drawLine(12, 84, 12, 12);
  return pixmap;
}

}  // namespace

TGraphicsPage::TGraphicsPage(TDataMod& dm, Dialogs& dialogs, GraphicsPageLinks links,
                             QWidget* parent)
    : QWidget(parent), dm_(dm), dialogs_(dialogs), links_(std::move(links)) {
  setObjectName(QStringLiteral("Graphics_TabSheet"));
  setMinimumSize(742, 480);

  graphImage_ = new QLabel(this);
  graphImage_->setObjectName(QStringLiteral("GraphImage"));
  graphImage_->setGeometry(0, 0, 742, 447);
  graphImage_->setScaledContents(true);  // the picture stretched to the area
  graphImage_->setAccessibleName(QStringLiteral("Graph"));
  graphImage_->hide();

  decoration_ = new QLabel(this);
  decoration_->setObjectName(QStringLiteral("GraphicsPicture"));
  decoration_->setGeometry(588, 264, 142, 168);
  decoration_->setPixmap(DecorativePicture());
  decoration_->setAccessibleName(QStringLiteral("Picture"));

  MakePageButtons(this, {
      {&groupFileButton_, "GroupFileButton", {245, 454, 84, 25}, "Group file",
       "Opens another existing *PRN file with selected data for graphics"},
      {&outputFileButton_, "OutputFileButton", {341, 454, 84, 25}, "Output file", "Open another existing output file"},
      {&showSymbolsButton_, "ShowSymbolsButton", {437, 454, 84, 25}, "Symbols", "Shows a list of output symbols"},
      {&saveGraphButton_, "SaveGraph_Button", {536, 454, 89, 25}, "Save graph",
       "Saves the graph as bitmap (*.BMP) file"},
      {&seeGraphButton_, "SeeGraphButton", {640, 454, 97, 25}, "Open graph ",
       "Opens a graph (*.BMP file) that was saved previously"},
  });
  // Buttons bound to the main window's actions follow their enabled state.
  auto bind = [](QPushButton* button, QAction* action) {
    if (!action) return;
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
  };
  bind(groupFileButton_, links_.GroupOpen);
  bind(outputFileButton_, links_.OutputOpen);
  connect(showSymbolsButton_, &QPushButton::clicked, this, [this] {
    if (links_.ShowSymbols) links_.ShowSymbols();
  });
  connect(saveGraphButton_, &QPushButton::clicked, this, &TGraphicsPage::GraphSave_Execute);
  connect(seeGraphButton_, &QPushButton::clicked, this, &TGraphicsPage::GraphOpen_Execute);
  saveGraphButton_->setEnabled(false);
  showSymbolsButton_->setEnabled(false);
}

bool TGraphicsPage::GraphImageVisible() const { return !graphImage_->isHidden(); }
bool TGraphicsPage::DecorationVisible() const { return !decoration_->isHidden(); }

void TGraphicsPage::ShowPicture(const QImage* screen) {
  const double ratio = graphImage_->devicePixelRatioF();
  if (screen) {
    graphImage_->setPixmap(QPixmap::fromImage(*screen));
  } else if (drawing_ && ratio != 1) {
    // Drawn again at the screen's pixel density, so it stays sharp there.
    ImageCanvas canvas(drawing_->Width(), drawing_->Height(), ratio);
    drawing_->Replay(canvas);
    QImage image = canvas.image();
    image.setDevicePixelRatio(ratio);
    graphImage_->setPixmap(QPixmap::fromImage(image));
  } else {
    graphImage_->setPixmap(QPixmap::fromImage(picture_));
  }
}

QImage TGraphicsPage::ScreenPicture() const { return graphImage_->pixmap().toImage(); }

// The page's two looks: the graph with "Save graph" and "Symbols", or the
// decorative picture without them.
void TGraphicsPage::ShowGraphLook(bool graph) {
  graphImage_->setVisible(graph);
  saveGraphButton_->setEnabled(graph);
  showSymbolsButton_->setEnabled(graph);
  decoration_->setVisible(!graph);
}

void TGraphicsPage::Graphics_TabSheetShow() {
  if (inShow_) return;  // a page switch from inside the drawing
  inShow_ = true;
  if (links_.SetInputSaveEnabled) links_.SetInputSaveEnabled(false);
  if (links_.ShowStatus) links_.ShowStatus(QString::fromLatin1(kGraphicsStatus));
  bool showOutput = false;
  if (showingOpenedGraph_) {
    ShowGraphLook(true);
  } else if (links_.State && links_.State->GraphRequested && links_.Group) {
    decoration_->hide();
    if (links_.GraphSave) links_.GraphSave->setEnabled(true);
    links_.State->NoGraph = false;
    // Every drawing starts from a white picture of the graph's own size; an
    // opened bitmap of another size is not drawn over.
    const bool graphSized = picture_.width() == kGraphWidth && picture_.height() == kGraphHeight;
    ImageCanvas canvas = graphSized ? ImageCanvas(picture_) : ImageCanvas(kGraphWidth, kGraphHeight);
    auto drawing = std::make_unique<CanvasRecorder>(canvas);
    const DrawOutcome outcome = DrawGraph(dm_, *links_.Group, CurrentFile(), *drawing, scale_);
    if (!outcome.Message.empty()) dialogs().Message(outcome.Message);
    if (outcome.PictureTouched) {
      picture_ = canvas.image();
      // Only a whole drawing can be drawn again for the screen or a file.
      drawing_ = outcome.Complete ? std::move(drawing) : nullptr;
      ShowPicture();
    }
    links_.State->NoGraph = outcome.NoGraph;
    if (outcome.Complete) ShowGraphLook(true);
    showOutput = outcome.ShowOutputPage;
  } else {
    ShowGraphLook(false);
  }
  inShow_ = false;
  if (showOutput && links_.ShowOutputPage) links_.ShowOutputPage();
}

void TGraphicsPage::ViewGraph_ButtonClick() {
  if (!links_.State) return;
  TRunState& state = *links_.State;
  state.GraphRequested = true;
  decoration_->hide();
  if (!state.NoGraph && links_.ShowGraphicsPage) links_.ShowGraphicsPage();
  if (state.NoGraph && links_.ShowOutputPage) links_.ShowOutputPage();
  state.NoGraph = false;
}

void TGraphicsPage::GraphSave_Execute() {
  const std::string folder = links_.State ? links_.State->DialogFolder(FileDialogId::GraphSave) : std::string();
  for (;;) {
    const auto chosen = dialogs().SaveFile({"Save the graph", kGraphSaveFilter, "bmp", folder, ""});
    if (!chosen) {
      dialogs().Message(kGraphNotSaved);
      break;
    }
    // The graph's name is not the current file: print and the run go on
    // with the file they had.
    const std::string name = WithBmpExtension(*chosen);
    const auto format = GraphFormatOf(name);
    if (!format) {
      dialogs().Message(UnknownGraphFormatMessage(name));
      continue;
    }
    if (FileExists(name) && !dialogs().AskYesNo(kOverwriteQuestion)) break;
    // Only the name itself counts: folders such as /home/first.last are fine.
    if (DotsInName(name) > 1) {
      dialogs().Message(kDotsMessage);
      continue;
    }
    try {
      SaveGraph(name, *format, picture_, drawing_.get());
      dialogs().Message(kGraphSavedIn + name);
    } catch (const FileError& e) {
      // The error names the file and the system's reason.
      dialogs().Message(std::string("The graph could not be saved in  ") + e.what());
    }
    break;
  }
}

void TGraphicsPage::GraphOpen_Execute() {
  const std::string folder = links_.State ? links_.State->DialogFolder(FileDialogId::GraphOpen) : std::string();
  const auto chosen = dialogs().OpenFile({"Open a graph", kGraphOpenFilter, "bmp", folder, ""});
  if (!chosen) {
    dialogs().Message(kNoImageSelected);
    return;
  }
  const std::string name = FileExists(*chosen) ? *chosen : WithBmpExtension(*chosen);
  if (!FileExists(name)) {
    dialogs().Message(kFileMissing);
    return;
  }
  QImage image;
  QString error;
  if (!ReadGraphPicture(name, &image, &error)) {
    dialogs().Message("The picture could not be read from " + name + ": " + ToLocal(error));
    return;
  }
  picture_ = image;  // the picture takes the file's size
  drawing_.reset();
  // A vector drawing is drawn once more for a screen of higher density.
  const double ratio = graphImage_->devicePixelRatioF();
  QImage screen;
  const bool sharper = ratio != 1 && GraphFormatOf(name) == GraphFormat::kSvg &&
                       ReadGraphPicture(name, &screen, nullptr, ratio);
  ShowPicture(sharper ? &screen : nullptr);
  ShowGraphLook(true);
  // Put the page on show without a pending graph request drawing over the
  // opened picture.
  showingOpenedGraph_ = true;
  if (links_.ShowGraphicsPage) links_.ShowGraphicsPage();
  showingOpenedGraph_ = false;
}

std::string TGraphicsPage::CurrentFile() const {
  return links_.State ? links_.State->CurrentFile : std::string();
}

void TGraphicsPage::FilePrint_Execute() {
  const std::string file = CurrentFile();
  // The file name is one argument of the program, never shell text.
  QProcess lp;
  lp.setProcessChannelMode(QProcess::MergedChannels);
  lp.start(printProgram_, {QStringLiteral("--"), FromLocal(file)});
  if (!lp.waitForStarted(5000)) {
    dialogs().Message("The file " + file + " could not be printed: the print command " + ToLocal(printProgram_) +
                      " could not be started (" + ToLocal(lp.errorString()) + ")");
    return;
  }
  if (!lp.waitForFinished(30000)) {
    lp.kill();
    lp.waitForFinished(1000);
    dialogs().Message("The file " + file + " could not be printed: the print command did not finish");
    return;
  }
  if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
    QString said = QString::fromLocal8Bit(lp.readAll()).trimmed();
    if (said.isEmpty()) said = QStringLiteral("exit code %1").arg(lp.exitCode());
    dialogs().Message("The file " + file + " could not be printed: " + ToLocal(said));
  }
}

}  // namespace korvelin

// korvelin-batch graph KEY FILE.res OUT.bmp: the graph of an output group,
// drawn as the Graphics page draws it after "Go" and "See graph", into a
// 742 x 447 bitmap, without a display.
#include <iostream>

#include "app/batch/Commands.h"
#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "results/OutputGroup.h"
#include "results/OutputSide.h"

#ifdef KORVELIN_HAVE_QTGUI
#include <QString>

#include "graphics/DrawGraph.h"
#include "qtgui/GuiApplication.h"
#include "qtgui/ImageCanvas.h"
#endif

namespace korvelin::batch {

int CmdGraph(const Args& args) {
  if (args.size() != 3) {
    std::cerr << "Usage: korvelin-batch graph KEY FILE.res OUT.bmp\n";
    return 2;
  }
  const OutputCategory* category = FindCategory(args[0]);
  if (!category || category->frequency) {
    std::cerr << "korvelin-batch: unknown output group key '" << args[0]
              << "' (one of " << GroupKeyList() << ")\n";
    return 2;
  }
#ifndef KORVELIN_HAVE_QTGUI
  std::cerr << "korvelin-batch: graphs need QtGui, which this build lacks\n";
  return 2;
#else
  ConsoleDialogs dialogs;
  TDataMod dm(dialogs);
  dm.NS = 1;  // one season, as the program sets it at start-up
  TOutputGroup group;
  dm.FileName = args[1];
  // "Go": the extraction reports a file that cannot be read.
  if (!SelectOutputGroup(dm, group, *category)) return 2;

  // "See graph".
  EnsureGuiApplication();
  ImageCanvas canvas;
  GraphScale scale;
  const DrawOutcome outcome = DrawGraph(dm, group, canvas, scale);
  if (!outcome.Complete) return 1;  // the no-data message has been shown
  QString error;
  if (!canvas.SaveBmp(QString::fromLocal8Bit(args[2].data(), qsizetype(args[2].size())), &error)) {
    std::cerr << "korvelin-batch: " << args[2] << ": " << error.toLocal8Bit().constData() << '\n';
    return 2;
  }
  return 0;
#endif
}

}  // namespace korvelin::batch

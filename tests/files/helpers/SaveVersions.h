#pragma once
// The two versions of an input file and a group file that the save loop
// writes in turn; the kill test builds the same to know their bytes.
#include <string>

#include "data/DataMod.h"
#include "data/InputDefaults.h"
#include "platform/Dialogs.h"
#include "results/OutputSide.h"
#if KORVELIN_SAVE_GRAPHS
#include <QColor>
#include <QImage>

#include "qtgui/GraphFile.h"
#endif

namespace korvelin::files_test {

// Version 0 or 1 of the data set and of its group (read from `resultFile`);
// the messages are shown through `dialogs`, as the Output page shows them.
inline bool PrepareVersion(TDataMod& dm, TOutputGroup& group, int version, const std::string& resultFile,
                           Dialogs& dialogs) {
  SetInputDefaults(dm);
  dm.Title1 = version == 0 ? "Version A" : "Version B, with a title of another length";
  dm.FileName = resultFile;
  std::vector<std::string> messages;
  const bool selected = SelectOutputGroup(dm, group, dm.FileName, *FindCategory(version == 0 ? "CrA" : "Cxf"), messages);
  ShowMessages(dialogs, messages);
  return selected;
}

// Saves both files of a version as the program does.
inline bool SaveVersion(TDataMod& dm, const TOutputGroup& group, const std::string& inputFile,
                        const std::string& groupFile, Dialogs& dialogs) {
  std::vector<std::string> messages;
  const bool saved = dm.WriteInputFile(inputFile, messages) && WriteGroupFile(group, groupFile, messages);
  ShowMessages(dialogs, messages);
  return saved;
}

#if KORVELIN_SAVE_GRAPHS
// Version 0 or 1 of a graph picture, the size of the program's graphs.
inline QImage GraphVersion(int version) {
  QImage picture(742, 447, QImage::Format_RGB32);
  picture.fill(version == 0 ? QColor(255, 255, 255) : QColor(0, 0, 128));
  for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, (x * (version + 1)) % 447, qRgb(255, 0, 0));
  return picture;
}

// Saves the graph of a version as the Graphics page does (a PNG picture).
inline bool SaveGraphVersion(const QImage& picture, const std::string& graphFile, Dialogs& dialogs) {
  try {
    SaveGraph(graphFile, GraphFormat::kPng, picture, nullptr);
    return true;
  } catch (const std::exception& e) {
    dialogs.Message(e.what());
    return false;
  }
}
#endif

}  // namespace korvelin::files_test

// Saves an input file, a group file and (with QtGui) a graph through the
// program's own save code
// over and over, switching between two versions, until it is killed. The
// kill test stops it at random moments and checks that each file is always
// one of the two versions. It says "ready" on stdout when it starts saving.
#include <unistd.h>

#include <iostream>
#include <string>

#include "SaveVersions.h"
#include "platform/Dialogs.h"

int main(int argc, char** argv) {
  using namespace korvelin;
  if (argc != 4) {
    std::cerr << "usage: files_save_loop INPUT.inp GROUP.prn RESULT.res\n";
    return 2;
  }
  ConsoleDialogs dialogs;
  TDataMod versions[2];
  TOutputGroup groups[2];
  for (int v = 0; v < 2; ++v)
    if (!files_test::PrepareVersion(versions[v], groups[v], v, argv[3], dialogs)) return 2;
  // The kill test's clock starts when the saves do.
  std::cout << "ready" << std::endl;
#if KORVELIN_SAVE_GRAPHS
  const QImage graphs[2] = {files_test::GraphVersion(0), files_test::GraphVersion(1)};
  const std::string graph = std::string(argv[2]) + ".png";
#endif
  for (unsigned long i = 1;; ++i) {
    const int v = static_cast<int>(i % 2);
    if (!files_test::SaveVersion(versions[v], groups[v], argv[1], argv[2], dialogs)) return 1;
#if KORVELIN_SAVE_GRAPHS
    if (!files_test::SaveGraphVersion(graphs[v], graph, dialogs)) return 1;
#endif
    // One dot per saved version, so that the test can choose the save in
    // which it kills the loop.
    if (::write(1, ".", 1) != 1) return 1;
  }
}

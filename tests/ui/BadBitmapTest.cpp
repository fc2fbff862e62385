// Files that are not pictures opened with "Open graph ": the user is told
// the picture could not be read and why, the page keeps what it showed, and
// the file stays as it was.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/DataMod.h"
#include "platform/Dialogs.h"
#include "ui/GraphicsPage.h"
#include "ui/RunState.h"

using namespace korvelin;

namespace {

std::string Str(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The texts shown, one a line, so that a failed comparison prints them.
QString Joined(const std::vector<std::string>& texts) {
  QStringList list;
  for (const auto& t : texts) list << QString::fromLocal8Bit(t.c_str());
  return list.join('\n');
}

// A BMP file header and information header for a w x h picture of 24 bits.
QByteArray BmpHeader(qint32 w, qint32 h, quint32 pixelBytes) {
  QByteArray b;
  QDataStream s(&b, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("BM", 2);
  s << quint32(54 + pixelBytes) << quint16(0) << quint16(0) << quint32(54);
  s << quint32(40) << w << h << quint16(1) << quint16(24) << quint32(0) << pixelBytes << qint32(2835)
    << qint32(2835) << quint32(0) << quint32(0);
  return b;
}

QByteArray SmallBmp() {
  // 2 x 2 pixels, rows of 6 bytes padded to 8.
  return BmpHeader(2, 2, 16) + QByteArray(16, '\x40');
}

}  // namespace

class BadBitmapTest : public QObject {
  Q_OBJECT

  ScriptedDialogs* dialogs = nullptr;
  TDataMod* dm = nullptr;
  TOutputGroup group;
  TRunState state;
  TGraphicsPage* page = nullptr;
  QTemporaryDir* dir = nullptr;

  // Offers `bytes` as the file `name` to "Open graph "; returns the texts shown.
  std::vector<std::string> Open(const QString& name, const QByteArray& bytes) {
    const QString path = dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    f.close();
    const QDateTime written = QFileInfo(path).lastModified();
    dialogs->Clear();
    dialogs->files.push_back(Str(path));
    QElapsedTimer timer;
    timer.start();
    page->GraphOpen_Execute();
    if (timer.elapsed() > 10000) qWarning("opening %s took %lld ms", qPrintable(name), timer.elapsed());
    QFile back(path);
    back.open(QIODevice::ReadOnly);
    if (back.readAll() != bytes || QFileInfo(path).lastModified() != written)
      qFatal("%s was changed by opening it", qPrintable(name));
    return dialogs->Messages();
  }

 private slots:
  void init() {
    dialogs = new ScriptedDialogs;
    dm = new TDataMod;
    dm->NS = 1;
    state = TRunState{};
    dir = new QTemporaryDir;
    GraphicsPageLinks links;
    links.State = &state;
    links.Group = &group;
    links.ShowStatus = [](const QString&) {};
    links.SetInputSaveEnabled = [](bool) {};
    links.ShowOutputPage = [] {};
    links.ShowGraphicsPage = [this] { page->Graphics_TabSheetShow(); };
    page = new TGraphicsPage(*dm, *dialogs, links);
  }

  void cleanup() {
    delete page;
    delete dm;
    delete dialogs;
    delete dir;
  }

  void filesThatAreNoPictureAreRefusedWithTheirReason_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty file") << QByteArray() << "Unsupported image format";
    QTest::newRow("a group file named .bmp") << QByteArray("\"Data from: run.res\"\r\n\"Soil salinities\" \r\n")
                                           << "Unsupported image format";
    QTest::newRow("binary bytes") << QByteArray(4096, '\xa5') << "Unsupported image format";
    QTest::newRow("BMP cut in its header") << SmallBmp().left(30) << "Unable to read image data";
    QTest::newRow("BMP claiming 100000 x 100000 pixels") << BmpHeader(100000, 100000, 16) + QByteArray(16, 0)
                                                         << "Unable to read image data";
  }

  void filesThatAreNoPictureAreRefusedWithTheirReason() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // A good picture first: a refused file must leave it in place.
    QCOMPARE(Joined(Open(QStringLiteral("good.bmp"), SmallBmp())), QString());
    const QImage before = page->Picture();
    QCOMPARE(before.size(), QSize(2, 2));

    const QString path = dir->filePath(QStringLiteral("bad.bmp"));
    QCOMPARE(Joined(Open(QStringLiteral("bad.bmp"), bytes)),
             QStringLiteral("The picture could not be read from ") + path + QStringLiteral(": ") + reason);
    QCOMPARE(page->Picture(), before);
  }
};

QTEST_MAIN(BadBitmapTest)
#include "BadBitmapTest.moc"

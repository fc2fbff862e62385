// Graph files of every output group as korvelin-batch writes them: the
// bitmap, the PNG picture and the SVG drawing read back by Qt, and a PNG at
// twice the size with the same layout.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "app/batch/ExitCodes.h"

namespace exit_code = korvelin::batch::exit_code;

namespace {

// Each key becomes one data row of the first test and also the base name of that row's three
// files, so the rows do not overwrite each other.
const char* const kKeys[] = {"CrA", "Cxf", "Zs", "Gd", "Dw", "LrA", "RrA", "It", "FfA", "EaU", "A"};

struct Outcome {
  // Stays -1 when there is no exit code to report; a program that ends normally with 0 cannot be
  // confused with it.
  int code = -1;
  QString said;
};

// Runs the batch program as a separate process and waits for it. Both output channels are merged,
// so `said` holds the error messages along with the ordinary output.
Outcome Batch(const QStringList& arguments) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(KORVELIN_BATCH), arguments);
  // Also false when the program could not be started, not just after the 60 seconds. The default
  // Outcome with code -1 then makes the caller's check fail.
  if (!p.waitForFinished(60000)) return {};
  // After a crash exitCode() has no meaning, so it is read only after a normal exit.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// What an SVG drawing holds: its size and, per element kind, how many;
// `curves` counts the polylines and paths of three points or more (an axis
// or a tick has two).
struct SvgContent {
  bool wellFormed = false;
  QString width, height;
  int polylines = 0, paths = 0, texts = 0, curves = 0;
  QStringList textContent;
};

SvgContent ParseSvg(const QByteArray& bytes) {
  SvgContent c;
  QXmlStreamReader xml(bytes);
  // atEnd() is also true once an error has occurred, so a malformed drawing ends the loop instead
  // of holding it; hasError() tells the two apart afterwards.
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto name = xml.name();
    if (name == QLatin1String("svg")) {
      c.width = xml.attributes().value(QLatin1String("width")).toString();
      c.height = xml.attributes().value(QLatin1String("height")).toString();
    } else if (name == QLatin1String("polyline")) {
      ++c.polylines;
      const auto points = xml.attributes().value(QLatin1String("points")).toString().simplified();
      // simplified() turns line breaks and runs of blanks into single blanks, so splitting counts
      // the points: "0,0 5,5 9,2" gives 3 and is a curve, "0,0 0,9" gives 2 and is not.
      if (points.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3) ++c.curves;
    } else if (name == QLatin1String("path")) {
      ++c.paths;
      // The first point of a path follows an M and each further straight segment starts with an L,
      // so two L's mean three points: "M0,0 L5,5 L9,2" is a curve.
      if (xml.attributes().value(QLatin1String("d")).count(QLatin1Char('L')) >= 2) ++c.curves;
    } else if (name == QLatin1String("text")) {
      ++c.texts;
      // Reads on to the closing tag. A nested element inside the text would raise an error in the
      // reader and so make the drawing count as not well formed.
      c.textContent << xml.readElementText();
    }
  }
  c.wellFormed = !xml.hasError();
  return c;
}

// Share of pixels of `a` whose colour `b` has at the same place, `b`
// sampled every `step` pixels.
double SameShare(const QImage& a, const QImage& b, int step) {
  long same = 0, all = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      ++all;
      // `b` must be at least `step` times as wide and high as `a`. With step 2, pixel (70, 200) of
      // `a` is compared with (140, 400) of `b`.
      same += a.pixel(x, y) == b.pixel(x * step, y * step);
    }
  // If `a` could not be read there are no pixels, and 0 / 0 gives a value that is not greater than
  // any limit, so the caller's check fails.
  return double(same) / double(all);
}

}  // namespace

class GraphFilesTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  QString result;

  QString At(const QString& name) const { return dir.filePath(name); }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    // The copy keeps the name month2.res because the drawings quote it, and the test looks for
    // that text.
    result = At(QStringLiteral("month2.res"));
    QVERIFY(QFile::copy(QStringLiteral(KORVELIN_FIXTURES "/groups/month2.res"), result));
  }

  void everyGroupInEveryFormat_data() {
    QTest::addColumn<QString>("key");
    for (const char* key : kKeys) QTest::newRow(key) << QString::fromLatin1(key);
  }
  void everyGroupInEveryFormat() {
    QFETCH(QString, key);
    for (const char* ext : {"bmp", "png", "svg"}) {
      // One run of the program per format; the extension of the last argument picks it.
      const Outcome o = Batch({QStringLiteral("graph"), key, result, At(key + QLatin1Char('.') + QLatin1String(ext))});
      // The inner brackets make a QString first, since two plain character pointers cannot be
      // added.
      QVERIFY2(o.code == 0, qPrintable(ext + (": " + o.said)));
    }
    QImage bmp(At(key + QStringLiteral(".bmp")), "BMP");
    QImage png(At(key + QStringLiteral(".png")), "PNG");
    QCOMPARE(bmp.size(), QSize(742, 447));
    QCOMPARE(png.size(), QSize(742, 447));
    // The PNG is the bitmap's picture, pixel for pixel.
    QCOMPARE(png.convertToFormat(QImage::Format_RGB32), bmp.convertToFormat(QImage::Format_RGB32));
    // A pixel on the value axis, which is dark blue for the keys Zs and EaU and blue for the
    // others.
    QCOMPARE(bmp.pixelColor(70, 200), QColor(key == QLatin1String("Zs") || key == QLatin1String("EaU") ? Qt::darkBlue : Qt::blue));

    QFile svgFile(At(key + QStringLiteral(".svg")));
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svg = svgFile.readAll();
    const SvgContent c = ParseSvg(svg);
    QVERIFY(c.wellFormed);
    QCOMPARE(c.width, QStringLiteral("742"));
    QCOMPARE(c.height, QStringLiteral("447"));
    // Axes and ticks alone would give no curve. On failure the counts tell whether lines are
    // missing or are all too short.
    QVERIFY2(c.curves >= 1, qPrintable(QStringLiteral("%1 polylines, %2 paths").arg(c.polylines).arg(c.paths)));
    QVERIFY(c.texts >= 4);  // titles, heading, axis labels, footer
    QVERIFY2(c.textContent.join(QLatin1Char('|')).contains(QLatin1String("month2.res")),
             qPrintable(c.textContent.join(QLatin1Char('|'))));
    // Drawn by Qt's own renderer, the drawing has the bitmap's layout.
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), QSize(742, 447));
    QImage drawn(742, 447, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so places the drawing leaves unpainted would differ at
    // random from the bitmap's white.
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    renderer.render(&painter);
    // The painter has to finish before the image is read below.
    painter.end();
    // Of 742 x 447 = 331674 pixels, more than nine in ten must agree, which leaves room for at
    // most 33167 that Qt's renderer draws differently.
    QVERIFY2(SameShare(bmp, drawn, 1) > 0.9, qPrintable(QString::number(SameShare(bmp, drawn, 1))));
  }

  void scaleTwoIsTwiceTheSizeWithTheSameLayout() {
    QVERIFY(Batch({QStringLiteral("graph"), QStringLiteral("Gd"), result, At(QStringLiteral("one.png"))}).code == 0);
    const Outcome o = Batch({QStringLiteral("graph"), QStringLiteral("Gd"), result, At(QStringLiteral("two.png")),
                             QStringLiteral("--scale"), QStringLiteral("2")});
    QVERIFY2(o.code == 0, qPrintable(o.said));
    const QImage one(At(QStringLiteral("one.png")));
    const QImage two(At(QStringLiteral("two.png")));
    // Twice 742 and twice 447.
    QCOMPARE(two.size(), QSize(1484, 894));
    // Lines and fills land on the same places, twice as wide; only the
    // glyphs, drawn at twice the size, differ in their pixels.
    QCOMPARE(two.pixelColor(140, 400), one.pixelColor(70, 200));
    QCOMPARE(two.pixelColor(141, 401), one.pixelColor(70, 200));
    QCOMPARE(two.pixelColor(800, 740), one.pixelColor(400, 370));
    QVERIFY2(SameShare(one, two, 2) > 0.97, qPrintable(QString::number(SameShare(one, two, 2))));
  }

  // The first argument in a row is the graph's file name and the rest are options. `said` is a
  // part of the expected message, and `notMade` the file that must not appear.
  void badNamesAndScalesAreRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("notMade");
    QTest::newRow("jpg") << QStringList{QStringLiteral("g.jpg")} << "(.svg)" << "g.jpg";
    // The last extension decides: ".bmp" earlier in the name does not make it a bitmap.
    QTest::newRow("bmp.txt") << QStringList{QStringLiteral("g.bmp.txt")} << "(.png)" << "g.bmp.txt";
    QTest::newRow("scale word") << QStringList{QStringLiteral("s.png"), QStringLiteral("--scale"), QStringLiteral("two")}
                                << "--scale" << "s.png";
    QTest::newRow("scale zero") << QStringList{QStringLiteral("z.png"), QStringLiteral("--scale"), QStringLiteral("0")}
                                << "--scale" << "z.png";
    // The option stands last with no value after it, so there is nothing to read as a scale.
    QTest::newRow("scale missing") << QStringList{QStringLiteral("m.png"), QStringLiteral("--scale")} << "--scale"
                                   << "m.png";
  }
  void badNamesAndScalesAreRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QFETCH(QString, notMade);
    // Only the file name is moved into the test folder; the options after it are passed on as
    // written.
    arguments[0] = At(arguments[0]);
    const Outcome o = Batch(QStringList{QStringLiteral("graph"), QStringLiteral("CrA"), result} + arguments);
    // A bad name and a bad scale share one exit code, so the message is what tells them apart.
    QCOMPARE(o.code, exit_code::kUsageOrFile);
    QVERIFY2(o.said.contains(said), qPrintable(o.said));
    QVERIFY(!QFile::exists(At(notMade)));
  }

  void aNameWithoutExtensionIsABitmap() {
    QVERIFY(Batch({QStringLiteral("graph"), QStringLiteral("CrA"), result, At(QStringLiteral("plain"))}).code == 0);
    QFile f(At(QStringLiteral("plain")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Every BMP file starts with these two letters. The name is used as given, with no extension
    // added.
    QCOMPARE(f.read(2), QByteArray("BM"));
  }
};

QTEST_MAIN(GraphFilesTest)
#include "GraphFilesTest.moc"

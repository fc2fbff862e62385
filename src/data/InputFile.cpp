// The input file: a text file of labelled lines that other programs read by
// position. The writer lays out every value in a fixed field; the reader
// skips the headings and takes the values in order, separated by blanks.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "data/DataMod.h"
#include "data/DataRules.h"
#include "data/InputFileText.h"
#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

// The model has one season: every per-season column is written and read
// for season 1 only, whatever the season count holds, so that element 2 of
// the per-season arrays is never touched.
constexpr int kSeason = 1;

// Builds the lines of the file. A value that fills its whole field would
// touch the value before it and could never be read back; such a value gets
// one blank in front. A value after the leading blanks of a line or after a
// blank of the layout is written exactly as laid out.
class LineWriter {
 public:
  LineWriter& Text(std::string_view text) {
    line_ += text;
    afterValue_ = false;
    return *this;
  }
  LineWriter& Blanks(int n) {
    line_.append(static_cast<size_t>(n), ' ');
    afterValue_ = false;
    return *this;
  }
  // Every value as the data set holds it: the field's decimals where they
  // give the value back, else the digits it needs.
  LineWriter& Real(double x, int width, int decimals) { return Value(FormatFixedKept(x, width, decimals)); }
  LineWriter& Int(long long n, int width = 0) { return Value(FormatInt(n, width)); }
  // Two inputs of a land type on one line: in their fields of 5 decimals
  // where they apply, else their -1 in the narrower fields of a value that
  // does not apply.
  LineWriter& LandPair(double first, double second, bool applies) {
    return applies ? Real(first, 8, 5).Real(second, 9, 5) : Real(first, 5, 0).Real(second, 8, 0);
  }
  // One such input: in its field of `width` where it applies, else its -1
  // in a field of 5.
  LineWriter& LandValue(double x, int width, bool applies) {
    return applies ? Real(x, width, 5) : Real(x, 5, 0);
  }
  void End() {
    text_ += line_;
    text_ += kCrLf;
    line_.clear();
    afterValue_ = false;
  }
  const std::string& text() const { return text_; }

 private:
  LineWriter& Value(const std::string& field) {
    if (afterValue_ && !field.empty() && field.front() != ' ') line_ += ' ';
    line_ += field;
    afterValue_ = true;
    return *this;
  }

  std::string text_;
  std::string line_;
  bool afterValue_ = false;
};

std::string FileText(const InputData& d) {
  const int s = kSeason;
  const double sum = LandUseSum(d.A[s], d.B[s]);
  LineWriter w;

  w.Text(d.Title1).End();
  w.Text(d.Title2).End();
  w.Text("1.      Area    Nm      Kd      Tst").End();
  w.Blanks(4).Real(d.Area, 8, 1).Blanks(4).Int(d.Ntst).Blanks(7).Int(d.Kd).Blanks(7).Text(d.Tstep).End();

  w.Text("2.   ").Text("   A       B   ").End();
  w.Blanks(4).Real(d.A[s], 8, 2).Real(d.B[s], 8, 2).End();
  w.Text("3.   ").Text("   RcA     RcB ").End();
  w.Blanks(1).Int(d.RcA[s], 8).Int(d.RcB[s], 8).End();
  w.Text("4.   ").Text("   Lc      Io  ").End();
  w.Blanks(5).Real(d.Lc[s], 8, 3).Real(d.Io[s], 8, 5).End();

  w.Text("5.   ").Text("   IaA     EpA ").End();
  w.Blanks(5).LandPair(d.IaA[s], d.EpA[s], d.A[s] > 0).End();

  w.Text("6.   ").Text("   IaB     EpB ").End();
  w.Blanks(5).LandPair(d.IaB[s], d.EpB[s], d.B[s] > 0 && d.EpB[s] >= 0).End();

  w.Text("7.   ").Text("   Pp      EpU ").End();
  w.Blanks(5).Real(d.Pp[s], 8, 5).LandValue(d.EpU[s], 9, sum < 1).End();

  w.Text("8.   ").Text("   FsA     FsB     FsU").End();
  w.Blanks(4).Real(d.FsA[s], 8, 2).Real(d.FsB[s], 8, 2).Real(d.FsU[s], 8, 2).End();
  w.Text("9.   ").Text("   Gi      Go  ").End();
  w.Blanks(5).Real(d.Gi[s], 8, 5).Real(d.Go[s], 8, 5).End();

  w.Text("10.  ").Text("   SiU     SoU ").End();
  w.Blanks(5).LandPair(d.SiU[s], d.SoU[s], sum < 1).End();

  w.Text("11.  ").Text("   SoA     SoB ").End();
  w.Blanks(5)
      .LandValue(d.SoA[s], 8, d.A[s] > 0 && d.SoA[s] >= 0)
      .LandValue(d.SoB[s], 8, d.B[s] > 0 && d.SoB[s] >= 0)
      .End();

  w.Text("12.  ").Text("   Gw      Fw  ").End();
  w.Blanks(5).Real(d.Gw[s], 8, 5).Real(d.Fw[s], 8, 3).End();

  // Wider fields keep a two-digit value under its heading.
  w.Text("13.     Dr      Ptr     Dx      Ptx     Dq      Ptq").End();
  w.Blanks(4).Real(d.Dr, 8, 2).Real(d.Ptr, 8, 2).Real(d.Dx, 8, 2).Real(d.Ptx, 8, 2);
  if (d.Dq > 9.999)
    w.Real(d.Dq, 9, 2).Real(d.Ptq, 7, 2);
  else
    w.Real(d.Dq, 8, 2).Real(d.Ptq, 8, 2);
  w.End();

  w.Text("14.     Per     Flr     Pex     Flx     Peq     Flq").End();
  w.Blanks(5).Real(d.Per, 8, 3).Real(d.Flr, 7, 2).Real(d.Pex, 9, 3).Real(d.Flx, 7, 2)
      .Real(d.Peq, 9, 3).Real(d.Flq, 7, 2).End();

  w.Text("15.     Cx0     Cq0     Cic     Ch      Cp").End();
  w.Blanks(d.Cx0 >= 10 ? 4 : 3).Real(d.Cx0, 8, 3).Real(d.Cq0, 8, 3)
      .Real(d.Cic, d.Cq0 >= 10 ? 7 : 8, 3)
      .Real(d.Ch, d.Ch >= 10 ? 9 : 8, 3)
      .Real(d.Cp, d.Ch >= 10 ? 7 : 8, 3).End();

  w.Text("16.     CA0     CB0     CU0     Dw0     Dc").End();
  w.Blanks(3).Real(d.CA0, 8, 3).Real(d.CB0, 8, 3).Real(d.CU0, 8, 3).Real(d.Dw0, 9, 2)
      .Real(d.Dc, 8, 2).End();

  if (d.Kd == 1) {
    w.Text("17.     Dd      QH1     QH2  ").Text("   Gu  ").End();
    w.Blanks(4).Real(d.Dd, 8, 2).Real(d.QH1, 10, 4).Real(d.QH2, 8, 4).Real(d.Gu[s], 7, 3).End();
    w.Text("18.     Cxa0    Cxb0 ").Text("   Frd ").End();
    w.Blanks(3).Real(d.Cxa0, 8, 3).Real(d.Cxb0, 8, 3).Blanks(1).Real(d.Frd[s], 7, 3).End();
  }

  w.End();
  w.Text("If the value -1 occurs it means: not applicable in this case.").End();
  return w.text();
}

// Numbers stand between blanks, tabs and line ends; a carriage return left
// inside a line ends a number too. Other control characters belong to the
// number's text, which then is no number.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Walks through the file as the values are taken: a number may stand on a
// later line than expected, and finishing a line moves past the end of the
// line on which the last number stood.
class InputReader {
 public:
  InputReader(std::istream& in, const std::string& name) : in_(in), name_(name) { Fetch(); }

  // The rest of the current line; the reader then stands at the next line.
  std::string RestOfLine() {
    std::string rest = pos_ < line_.size() ? line_.substr(pos_) : std::string();
    NextLine();
    return rest;
  }
  // Skips a heading, or the rest of the line of the last number.
  void NextLine() { Fetch(); }

  double Real() {
    const std::string_view token = Token();
    if (auto v = ParseNumber(token, '.')) return *v;
    throw Malformed(token);
  }
  int Integer() {
    const std::string_view token = Token();
    if (auto v = ParseInteger(token)) return *v;
    throw Malformed(token);
  }

 private:
  // Reads the next line into line_ (its CR LF or LF removed). At the end of
  // the file the current line becomes empty and stays so.
  void Fetch() {
    pos_ = 0;
    if (atEnd_ || !std::getline(in_, line_)) {
      atEnd_ = true;
      line_.clear();
      return;
    }
    ++lineNo_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  }

  std::string_view Token() {
    for (;;) {
      while (pos_ < line_.size() && IsSeparator(line_[pos_])) ++pos_;
      if (pos_ < line_.size()) break;
      if (atEnd_) {
        throw FileError("\"" + name_ + "\", line " + std::to_string(lineNo_) +
                        ": the file ends before all values were read");
      }
      Fetch();
    }
    const size_t start = pos_;
    while (pos_ < line_.size() && !IsSeparator(line_[pos_])) ++pos_;
    return std::string_view(line_).substr(start, pos_ - start);
  }

  FileError Malformed(std::string_view token) const {
    // Show the offending text, short and printable, so that a binary file
    // does not flood the message box.
    std::string shown;
    for (char c : token.substr(0, 20)) shown += (c >= ' ' && c <= '~') ? c : '?';
    if (token.size() > 20) shown += "...";
    return FileError("\"" + name_ + "\", line " + std::to_string(lineNo_) +
                     ": Invalid numeric input (\"" + shown + "\")");
  }

  std::istream& in_;
  const std::string& name_;
  std::string line_;
  size_t pos_ = 0;
  long long lineNo_ = 0;
  bool atEnd_ = false;
};

// Only the blanks go: a tab left in the unit (a hand-edited file) makes it
// no known unit, so the step is a month, as for any other unknown text.
std::string RemoveBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

bool IsDirectory(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_directory(name, ec);
}

}  // namespace

bool TDataMod::WriteInputFile(const std::string& name, std::vector<std::string>& messages) const {
  const std::string text = FileText(*this);
  // The whole file is laid out first and replaces the old one in one step:
  // a full disk or a killed program leaves the user's previous file.
  try {
    if (IsDirectory(name)) throw FileWriteError(name, EISDIR, false);
    WriteFileReplacing(name, text);
  } catch (const FileWriteError& e) {
    if (!e.opened()) {
      messages.push_back("The file \"" + name + "\"" + "could not be opened. It " +
                         "may be damaged or in use by another program.");
      return false;
    }
    throw FileError("\"" + name + "\": " + e.reason());
  }
  return true;
}

std::string InputFileText(const InputData& dm) { return FileText(dm); }

bool TDataMod::ReadInputFile(std::vector<std::string>& messages) {
  const std::string name = FileName;
  std::ifstream in;
  if (!IsDirectory(name)) in.open(name, std::ios::binary);
  if (!in.is_open()) {
    messages.push_back("The file \"" + name + "\"" + "could not be opened. It may be " +
                       "dameged or in use by another program.");
    return false;
  }
  ReadInputText(*this, in, name, messages);
  return true;
}

void ReadInputText(InputData& dm, std::istream& in, const std::string& name,
                   std::vector<std::string>& messages) {
  InputReader r(in, name);
  auto& Title1 = dm.Title1;
  auto& Title2 = dm.Title2;
  auto& Area = dm.Area;
  auto& Ntst = dm.Ntst;
  auto& Kd = dm.Kd;
  auto& Tstep = dm.Tstep;
  auto& A = dm.A; auto& B = dm.B; auto& RcA = dm.RcA; auto& RcB = dm.RcB;
  auto& Lc = dm.Lc; auto& Io = dm.Io; auto& IaA = dm.IaA; auto& EpA = dm.EpA;
  auto& IaB = dm.IaB; auto& EpB = dm.EpB; auto& Pp = dm.Pp; auto& EpU = dm.EpU;
  auto& FsA = dm.FsA; auto& FsB = dm.FsB; auto& FsU = dm.FsU; auto& Gi = dm.Gi;
  auto& Go = dm.Go; auto& SiU = dm.SiU; auto& SoU = dm.SoU; auto& SoA = dm.SoA;
  auto& SoB = dm.SoB; auto& Gw = dm.Gw; auto& Fw = dm.Fw; auto& Gu = dm.Gu; auto& Frd = dm.Frd;
  auto& Dr = dm.Dr; auto& Ptr = dm.Ptr; auto& Dx = dm.Dx; auto& Ptx = dm.Ptx; auto& Dq = dm.Dq;
  auto& Ptq = dm.Ptq; auto& Per = dm.Per; auto& Flr = dm.Flr; auto& Pex = dm.Pex;
  auto& Flx = dm.Flx; auto& Peq = dm.Peq; auto& Flq = dm.Flq; auto& Cx0 = dm.Cx0;
  auto& Cq0 = dm.Cq0; auto& Cic = dm.Cic; auto& Ch = dm.Ch; auto& Cp = dm.Cp; auto& CA0 = dm.CA0;
  auto& CB0 = dm.CB0; auto& CU0 = dm.CU0; auto& Dw0 = dm.Dw0; auto& Dc = dm.Dc; auto& Dd = dm.Dd;
  auto& QH1 = dm.QH1; auto& QH2 = dm.QH2; auto& Cxa0 = dm.Cxa0; auto& Cxb0 = dm.Cxb0;
  const int s = kSeason;

  Title1 = r.RestOfLine();
  Title2 = r.RestOfLine();
  r.NextLine();

  Area = r.Real();
  Ntst = r.Integer();
  Kd = r.Integer();
  const std::string unit = RemoveBlanks(r.RestOfLine());
  if (unit.empty()) messages.emplace_back(" This is an older inputfile. Please check the time step");
  Tstep = unit == "Week" ? "Week" : unit == "Day" ? "Day" : "Month";

  // Groups 2 to 16: a heading, then the group's values; the reader then
  // moves past the line on which the last value stood.
  auto group = [&r](auto&&... fields) {
    r.NextLine();
    ((fields = r.Real()), ...);
    r.NextLine();
  };
  group(A[s], B[s]);
  r.NextLine();
  RcA[s] = r.Integer();  // the rice keys are whole numbers
  RcB[s] = r.Integer();
  r.NextLine();
  group(Lc[s], Io[s]);
  group(IaA[s], EpA[s]);
  group(IaB[s], EpB[s]);
  group(Pp[s], EpU[s]);
  group(FsA[s], FsB[s], FsU[s]);
  group(Gi[s], Go[s]);
  group(SiU[s], SoU[s]);
  group(SoA[s], SoB[s]);
  group(Gw[s], Fw[s]);
  group(Dr, Ptr, Dx, Ptx, Dq, Ptq);
  group(Per, Flr, Pex, Flx, Peq, Flq);
  group(Cx0, Cq0, Cic, Ch, Cp);
  group(CA0, CB0, CU0, Dw0, Dc);

  // The drainage lines exist only with a drainage system; without one the
  // seven drainage inputs keep what they held.
  if (Kd == 1) {
    group(Dd, QH1, QH2, Gu[s]);
    group(Cxa0, Cxb0, Frd[s]);
  }
}

}  // namespace korvelin

#include "data/InputSymbols.h"

#include <array>

namespace korvelin {

namespace {

using D = TDataMod;

constexpr InputSymbol SeasonR(std::string_view s, SeasonReal D::*m, bool drainage = false) {
  return {s, InputKind::kReal, m, nullptr, nullptr, nullptr, drainage};
}
constexpr InputSymbol Real(std::string_view s, double D::*m, bool drainage = false) {
  return {s, InputKind::kReal, nullptr, m, nullptr, nullptr, drainage};
}

constexpr std::array kSymbols = {
    Real("Area", &D::Area),
    InputSymbol{"Ntst", InputKind::kInteger, nullptr, nullptr, nullptr, &D::Ntst},
    InputSymbol{"Kd", InputKind::kKey, nullptr, nullptr, nullptr, &D::Kd},
    InputSymbol{"Tstep", InputKind::kTimeStep},
    SeasonR("A", &D::A), SeasonR("B", &D::B),
    InputSymbol{"RcA", InputKind::kInteger, nullptr, nullptr, &D::RcA},
    InputSymbol{"RcB", InputKind::kInteger, nullptr, nullptr, &D::RcB},
    SeasonR("Lc", &D::Lc), SeasonR("Io", &D::Io),
    SeasonR("IaA", &D::IaA), SeasonR("EpA", &D::EpA),
    SeasonR("IaB", &D::IaB), SeasonR("EpB", &D::EpB),
    SeasonR("Pp", &D::Pp), SeasonR("EpU", &D::EpU),
    SeasonR("FsA", &D::FsA), SeasonR("FsB", &D::FsB), SeasonR("FsU", &D::FsU),
    SeasonR("Gi", &D::Gi), SeasonR("Go", &D::Go),
    SeasonR("SiU", &D::SiU), SeasonR("SoU", &D::SoU),
    SeasonR("SoA", &D::SoA), SeasonR("SoB", &D::SoB),
    SeasonR("Gw", &D::Gw), SeasonR("Fw", &D::Fw),
    Real("Dr", &D::Dr), Real("Ptr", &D::Ptr), Real("Dx", &D::Dx), Real("Ptx", &D::Ptx),
    Real("Dq", &D::Dq), Real("Ptq", &D::Ptq),
    Real("Per", &D::Per), Real("Flr", &D::Flr), Real("Pex", &D::Pex), Real("Flx", &D::Flx),
    Real("Peq", &D::Peq), Real("Flq", &D::Flq),
    Real("Cx0", &D::Cx0), Real("Cq0", &D::Cq0), Real("Cic", &D::Cic), Real("Ch", &D::Ch),
    Real("Cp", &D::Cp),
    Real("CA0", &D::CA0), Real("CB0", &D::CB0), Real("CU0", &D::CU0), Real("Dw0", &D::Dw0),
    Real("Dc", &D::Dc),
    Real("Dd", &D::Dd, true), Real("QH1", &D::QH1, true), Real("QH2", &D::QH2, true),
    SeasonR("Gu", &D::Gu, true),
    Real("Cxa0", &D::Cxa0, true), Real("Cxb0", &D::Cxb0, true),
    SeasonR("Frd", &D::Frd, true),
};

}  // namespace

std::span<const InputSymbol> InputSymbols() { return kSymbols; }

const InputSymbol* FindInputSymbol(std::string_view symbol) {
  for (const InputSymbol& s : kSymbols)
    if (s.symbol == symbol) return &s;
  return nullptr;
}

double InputValue(const TDataMod& dm, const InputSymbol& input) {
  if (input.seasonReal) return (dm.*input.seasonReal)[1];
  if (input.real) return dm.*input.real;
  if (input.seasonInt) return (dm.*input.seasonInt)[1];
  if (input.integer) return dm.*input.integer;
  return 0;
}

void SetInputValue(TDataMod& dm, const InputSymbol& input, double value) {
  if (input.seasonReal) (dm.*input.seasonReal)[1] = value;
  else if (input.real) dm.*input.real = value;
  else if (input.seasonInt) (dm.*input.seasonInt)[1] = static_cast<int>(value);
  else if (input.integer) dm.*input.integer = static_cast<int>(value);
}

namespace {

constexpr std::size_t CountReal() {
  std::size_t n = 0;
  for (const InputSymbol& s : kSymbols) n += s.kind == InputKind::kReal;
  return n;
}

constexpr std::array<InputSlot, CountReal()> MakeRealSlots() {
  std::array<InputSlot, CountReal()> slots{};
  std::size_t i = 0;
  for (const InputSymbol& s : kSymbols)
    if (s.kind == InputKind::kReal) slots[i++] = {s.symbol, s.seasonReal, s.real};
  return slots;
}

const auto kRealSlots = MakeRealSlots();

}  // namespace

std::span<const InputSlot> RealInputs() { return kRealSlots; }

double* RealInput(TDataMod& dm, std::string_view symbol) {
  for (const InputSlot& s : kRealSlots)
    if (s.symbol == symbol) return s.season ? &(dm.*s.season)[1] : &(dm.*s.scalar);
  return nullptr;
}

const double* RealInput(const TDataMod& dm, std::string_view symbol) {
  return RealInput(const_cast<TDataMod&>(dm), symbol);
}

}  // namespace korvelin

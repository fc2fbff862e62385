#include "data/InputSymbols.h"

#include <array>

namespace korvelin {

namespace {

constexpr std::array<InputSlot, 51> kRealSlots = {{
    {"A", &TDataMod::A},       {"B", &TDataMod::B},       {"Lc", &TDataMod::Lc},
    {"Io", &TDataMod::Io},     {"IaA", &TDataMod::IaA},   {"EpA", &TDataMod::EpA},
    {"IaB", &TDataMod::IaB},   {"EpB", &TDataMod::EpB},   {"Pp", &TDataMod::Pp},
    {"EpU", &TDataMod::EpU},   {"FsA", &TDataMod::FsA},   {"FsB", &TDataMod::FsB},
    {"FsU", &TDataMod::FsU},   {"Gi", &TDataMod::Gi},     {"Go", &TDataMod::Go},
    {"SiU", &TDataMod::SiU},   {"SoU", &TDataMod::SoU},   {"SoA", &TDataMod::SoA},
    {"SoB", &TDataMod::SoB},   {"Gw", &TDataMod::Gw},     {"Fw", &TDataMod::Fw},
    {"Gu", &TDataMod::Gu},     {"Frd", &TDataMod::Frd},
    {"Area", nullptr, &TDataMod::Area},
    {"Dr", nullptr, &TDataMod::Dr},     {"Ptr", nullptr, &TDataMod::Ptr},
    {"Dx", nullptr, &TDataMod::Dx},     {"Ptx", nullptr, &TDataMod::Ptx},
    {"Dq", nullptr, &TDataMod::Dq},     {"Ptq", nullptr, &TDataMod::Ptq},
    {"Per", nullptr, &TDataMod::Per},   {"Flr", nullptr, &TDataMod::Flr},
    {"Pex", nullptr, &TDataMod::Pex},   {"Flx", nullptr, &TDataMod::Flx},
    {"Peq", nullptr, &TDataMod::Peq},   {"Flq", nullptr, &TDataMod::Flq},
    {"Cx0", nullptr, &TDataMod::Cx0},   {"Cq0", nullptr, &TDataMod::Cq0},
    {"Cic", nullptr, &TDataMod::Cic},   {"Ch", nullptr, &TDataMod::Ch},
    {"Cp", nullptr, &TDataMod::Cp},     {"CA0", nullptr, &TDataMod::CA0},
    {"CB0", nullptr, &TDataMod::CB0},   {"CU0", nullptr, &TDataMod::CU0},
    {"Dw0", nullptr, &TDataMod::Dw0},   {"Dc", nullptr, &TDataMod::Dc},
    {"Dd", nullptr, &TDataMod::Dd},     {"QH1", nullptr, &TDataMod::QH1},
    {"QH2", nullptr, &TDataMod::QH2},   {"Cxa0", nullptr, &TDataMod::Cxa0},
    {"Cxb0", nullptr, &TDataMod::Cxb0},
}};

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

#pragma once
// Input > Drain spacing...: the drain factors QH1 and QH2 of a drain
// layout by Hooghoudt's equation, computed as korvelin-batch drains
// computes them, and put into the Input page's QH1 and QH2 fields. The
// spacing is given, or found for a design discharge at an allowed head.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

#include "drainage/Hooghoudt.h"
#include "ui/BaseForm.h"

namespace korvelin {

class TDrainSpacingForm : public TBaseForm {
  Q_OBJECT
 public:
  // `fill` puts the factors into the Input page and says why it cannot
  // (the data set has no drains), or returns an empty text.
  using Fill = std::function<std::string(double QH1, double QH2)>;
  explicit TDrainSpacingForm(Fill fill, QWidget* parent = nullptr);

  // The layout and spacing the fields hold, or the reason they cannot be
  // used (shown in the status bar).
  std::optional<drainage::DrainFactors> Factors(std::string& why) const;

  void Compute_ButtonClick();   // shows the equivalent depth, QH1 and QH2
  void Design_ButtonClick();    // the spacing that carries the discharge at the head
  void Fill_ButtonClick();      // puts QH1 and QH2 into the Input page

  QLineEdit* Spacing_Edit;
  QLineEdit* KAbove_Edit;
  QLineEdit* KBelow_Edit;
  QLineEdit* Impermeable_Edit;
  QLineEdit* Radius_Edit;
  QLineEdit* Discharge_Edit;
  QLineEdit* Head_Edit;
  QLabel* Result_Label;
  QPushButton* Compute_Button;
  QPushButton* Design_Button;
  QPushButton* Fill_Button;

 private:
  std::optional<drainage::DrainLayout> Layout(std::string& why) const;
  void Show(const drainage::DrainFactors& f);
  Fill fill_;
};

}  // namespace korvelin

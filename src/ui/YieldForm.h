#pragma once
// Tools > Crop yields...: the relative yields of the crops of A and B land
// under a run's root-zone salinities (Maas and Hoffman's rule with the crop
// table's threshold and slope), per time step, over the land by the
// frequency distribution, and the leaching requirement of the irrigation
// water; as korvelin-batch export --crop-a/--crop-b gives them.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <string>

#include "ui/BaseForm.h"

namespace korvelin {

class TYieldForm : public TBaseForm {
  Q_OBJECT
 public:
  // `resultFile` gives the result file of the last run when the window is
  // shown (empty when there is none).
  explicit TYieldForm(std::function<std::string()> resultFile, QWidget* parent = nullptr);

  // Fills the table from the result file and the chosen crops; false with
  // the reason in the status bar and Summary_Label.
  bool Show_ButtonClick();
  // Takes the last run's result file into the field.
  void TakeResultFile();

  QLineEdit* ResultFile_Edit;
  QComboBox* CropA_Combo;  // "(none)" first, then the crop table's crops
  QComboBox* CropB_Combo;
  QPushButton* Show_Button;
  QTableWidget* Table;
  QLabel* Summary_Label;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::function<std::string()> resultFile_;
};

}  // namespace korvelin

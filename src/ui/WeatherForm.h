#pragma once
// "Make from weather records..." of the Step series window: the rain and
// evapotranspiration of every time step (Pp, EpA, EpB, EpU) from a file of
// daily or monthly weather records, as korvelin-batch forcing makes them,
// put into the Step series window with the start date of its first step.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>
#include <string>

#include "platform/StepDates.h"
#include "run/StepSeries.h"
#include "ui/BaseForm.h"

namespace korvelin {

class TWeatherForm : public TBaseForm {
  Q_OBJECT
 public:
  // `made` takes the series and the day its first step begins; `tstep`
  // gives the data set's time step when Make is pressed; `browse` asks for
  // a weather file (nothing when the user cancels).
  using Made = std::function<void(const StepSeries& series, const Date& start)>;
  TWeatherForm(Made made, std::function<std::string()> tstep, std::function<std::optional<std::string>()> browse,
               QWidget* parent = nullptr);

  // Makes the series from the fields; false with the reason in Result_Label.
  bool Make_ButtonClick();
  void Browse_ButtonClick();

  QLineEdit* File_Edit;
  QLineEdit* Latitude_Edit;
  QLineEdit* Elevation_Edit;
  QLineEdit* WindHeight_Edit;
  QComboBox* Records_Combo;  // "Day" or "Month"
  QLineEdit* CropA_Edit;     // NAME:YYYY-MM-DD or NAME:MM-DD, comma-separated
  QLineEdit* CropB_Edit;
  QLineEdit* KcU_Edit;       // empty: no EpU
  QLabel* Result_Label;
  QPushButton* Browse_Button;
  QPushButton* Make_Button;

 private:
  Made made_;
  std::function<std::string()> tstep_;
  std::function<std::optional<std::string>()> browse_;
};

}  // namespace korvelin

// The line views of the 2D window: View > "interactive choice" shows the
// project's lines on the line map, where the user chooses the lines the
// window then loads.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "windows/geometry/IntChoiceForm.h"

#include <QAction>

void TDataAnalysis::BuildLineViewCommands() {
  connect(interactivechoice1, &QAction::triggered, this, [this] { interactivechoice1Click(); });
}

void TDataAnalysis::interactivechoice1Click() {
  if (!interactivechoice1->isChecked()) {
    if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
    return;
  }
  if (!Windows.IntChoiceForm) Windows.IntChoiceForm = new TIntChoiceForm();
  TIntChoiceForm* form = Windows.IntChoiceForm;
  if (form->isVisible()) form->hide();
  form->FormShow(1);
  form->show();
  form->ShowAllLinesClick(false);
  // The window's close unchecks the item; showing it again must not.
  interactivechoice1->setChecked(true);
}

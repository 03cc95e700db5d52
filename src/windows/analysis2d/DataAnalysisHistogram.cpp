// The 2D window's sum spectrum and histogram: the item "profile sum
// spectrum/histogram" opens the window, and a range dragged with its
// "range" button down recomputes it.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/MouseGestures.h"
#include "windows/analysis2d/HistogramForm.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

void TDataAnalysis::BuildHistogramCommands() {
  ProfileInformation = new QAction("profile sum spectrum/histogram", Analysis1);
  ProfileInformation->setObjectName("ProfileInformation");
  Analysis1->addAction(ProfileInformation);
  connect(ProfileInformation, &QAction::triggered, this, [this] { ProfileInformationClick(); });
  TMouseGestureServices& s = MouseGestureServices;
  s.HistogramWindowExists = [] { return HistogramForm() && HistogramForm()->isVisible(); };
  s.ShowSpectrumAndHistogram = [](int line) { HistogramForm()->ShowSpectrumandHistogram(line); };
  s.HistogramShowsSecondLines = [] { return HistogramForm()->ShowSecondLine->isChecked(); };
  s.RaiseHistogramWindow = [] { HistogramForm()->raise(); };
}

void TDataAnalysis::ProfileInformationClick() {
  THistogramForm* form = HistogramForm(this);
  form->show();
  form->FormShow();
}

// Automatic picking in the 2D window: the pick panel's "auto pick" box opens
// and closes the auto-pick dialog, whose "start" picks the primary line into
// box 1; while the dialog is open the search window is dragged in box 1.
// The "3D-picks" box shows the picks of parallel lines with its bin panel.
#include "analysis2d/AutoPickRuns.h"
#include "analysis2d/AutoPickWindow.h"
#include "analysis2d/AutoPicking.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PhaseFollower.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/PickTools.h"
#include "analysis2d/Picks3D.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ThreeDPickDisplay.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "geometry/TraceHeaderOperations.h"
#include "interpretation/PhaseCorrection.h"
#include "interpretation/PickInterpolation.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotWindowState.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "processing/TraceResamplingSteps.h"
#include "windows/analysis2d/AutoPickForm.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

// PickPanel must exist already. Adds the "auto pick" box and the 3D controls to it and connects
// the picking code to this window through global hooks.
void TDataAnalysis::BuildAutoPickCommands() {
  AutoPick = new QCheckBox("auto pick", PickPanel);
  AutoPick->setObjectName("AutoPick");
  if (auto* row = qobject_cast<QBoxLayout*>(PickPanel->layout()))
    row->insertWidget(row->count() - 1, AutoPick);
  // With toggled, a setChecked from code also opens or closes the dialog; whoever only wants to
  // change the box must block its signals, as the Closed callback does.
  connect(AutoPick, &QCheckBox::toggled, this, [this](bool on) { AutoPickClick(on); });
  AutoPickWindowHooks.DialogExists = [this] { return AutoPickForm != nullptr; };
  AutoPickWindowHooks.RaiseDialog = [this] {
    // The dialog is made when the box is first checked, so the hooks have to allow for a null
    // pointer.
    if (!AutoPickForm) return;
    AutoPickForm->show();
    AutoPickForm->raise();
  };
  AutoPickWindowHooks.ShowWindowValues = [this] {
    if (AutoPickForm) AutoPickForm->AutoPickEnableOrDisableOptions(1);
  };
  // "markerinterpol" with "update picks" maps the picks into the secondary
  // set of this window and hands the result to its "save".
  TraceResamplingHooks.PressSecondaryPicks = [this] {
    // The state is set first and SyncPickControls then brings the controls in line with it.
    PickPanelState.LoadSecPicksDown = true;
    SyncPickControls();
  };
  TraceResamplingHooks.SavePicks = [] { SavePickClick(); };
  ConnectAutoPickCorrections();
  Build3DPickControls();
  // The hooks keep a pointer to this window, so they are replaced by empty ones when it goes. The
  // lambda itself captures nothing and touches no member of the dying window.
  connect(this, &QObject::destroyed, [] {
    AutoPickWindowHooks = TAutoPickWindowHooks{};
    AutoPickHooks = TAutoPickHooks{};
    TraceResamplingHooks = TTraceResamplingHooks{};
    AutoPickWindow = TAutoPickWindowGlobals{};
  });
}

// After a run the new picks go through the same phase correction,
// interpolation and phase follower as picks set by hand.
void TDataAnalysis::ConnectAutoPickCorrections() {
  // Adds the primary line's file name to the run's settings. The name is read at each call, so it
  // is that of the line then loaded; count and picks are passed by reference.
  AutoPickHooks.CorrectPicks = [](const TAutoPickCorrection& c, std::int32_t& count,
                                  TotalLineGraphRecord& picks) {
    TPhaseCorrectionRequest q;
    q.DataFileName = Header.DataFileNames[1];
    q.First = c.First;
    q.Last = c.Last;
    q.Type = c.Type;
    q.HalfWidth = c.HalfWidth;
    q.MaxTimeDiff = c.MaxTimeDiff;
    q.AverageRange = c.AverageRange;
    q.UpDownTendency = c.UpDownTendency;
    q.Period = c.Period;
    CorrectPicksToPhase(q, count, picks);
  };
  AutoPickHooks.InterpolateBetween = [](std::int32_t a, std::int32_t b, std::int32_t& count,
                                        TotalLineGraphRecord& picks) {
    TPickInterpolationRequest q;
    q.DataFileName = Header.DataFileNames[1];
    q.First = a;
    q.Second = b;
    // Pick code and velocity are those current at the time of the call, not those at the time the
    // hook was installed.
    q.Code = PickSets.PickCode;
    q.Velocity = PickMode.PickVelocity;
    InterpolatePicksBetween(q, count, picks);
  };
  AutoPickHooks.FollowPhase = [](std::int32_t trace, std::int32_t sample) {
    // Traces and samples count from 1. With a start of 2 and an increment of 0.5, trace 11 lies at
    // 2 + 10 * 0.5 = 7; the time below is found in the same way.
    const double distance =
        ProfileRange.ProfileStart + (trace - 1) * static_cast<double>(Header.TraceIncrement);
    const double time = Header.StartTime + (sample - 1) * static_cast<double>(Header.TimeIncrement);
    PhaseFollowerMouseDown(distance, time, trace, sample);
  };
  AutoPickHooks.ReplotLine = [] { SpeedButton6Click(); };
}

// Reached whenever the box changes. The flag follows the box first, then the dialog is closed or
// shown.
void TDataAnalysis::AutoPickClick(bool checked) {
  AutoPickWindow.AutoPickChecked = checked;
  if (!checked) {
    // The dialog is closed but not deleted, so the next check shows the same one again.
    if (AutoPickForm && AutoPickForm->isVisible()) AutoPickForm->close();
    return;
  }
  // The callbacks are set only once, right after the dialog is made and before it is first shown.
  if (!AutoPickForm) {
    AutoPickForm = new TAutoPickForm(this);
    AutoPickForm->NominalFrequency = [] {
      // Header is shared by the slots, so the primary line's header is loaded before its frequency
      // is read.
      LoadFileHeaderOfSlot(1);
      return Header.NominalFrequency;
    };
    AutoPickForm->StartOnLine = [] { AutoPickStartOnPrimaryLine(AutoPickParameters); };
    AutoPickForm->Closed = [this] {
      // The dialog is already closing here. With the signals blocked AutoPickClick does not run,
      // which is why the flag is cleared by hand below.
      const QSignalBlocker quiet(AutoPick);
      AutoPick->setChecked(false);
      AutoPickWindow.AutoPickChecked = false;
    };
  }
  AutoPickForm->FormShow();
}

void TDataAnalysis::Build3DPickControls() {
  // If the panel has no box layout, row is null; the controls are then still made and connected
  // but not placed.
  auto* row = qobject_cast<QBoxLayout*>(PickPanel->layout());
  PickUse3DPicks = new QCheckBox("3D-picks", PickPanel);
  PickUse3DPicks->setObjectName("PickUse3DPicks");
  PickPanel3D = new QWidget(PickPanel);
  PickPanel3D->setObjectName("PickPanel3D");
  auto* bins = new QHBoxLayout(PickPanel3D);
  bins->setContentsMargins(0, 0, 0, 0);
  bins->addWidget(new QLabel("bin calculation", PickPanel3D));
  PickUse3DBinCalculation = new QComboBox(PickPanel3D);
  PickUse3DBinCalculation->setObjectName("PickUse3DBinCalculation");
  PickUse3DBinCalculation->addItems({"approximate", "exact"});
  bins->addWidget(PickUse3DBinCalculation);
  const auto binEdit = [this, bins](const char* name, int value) {
    auto* e = new QSpinBox(PickPanel3D);
    e->setObjectName(name);
    // The lower limit of 1 keeps a bin factor from becoming zero or negative.
    e->setRange(1, 999);
    e->setValue(value);
    e->setToolTip("enter a bin factor for the display of the 3D-picks");
    bins->addWidget(e);
    return e;
  };
  PickUse3DPicksBin = binEdit("PickUse3DPicksBin", 10);
  PickUse3DPicksBinExact = binEdit("PickUse3DPicksBinExact", 1);
  // Matches the combo box, which starts on its first entry, "approximate"; only the factor of the
  // chosen calculation can be edited.
  PickUse3DPicksBinExact->setEnabled(false);
  PickUse3DResetPicks = new QCheckBox("reset 3D picks", PickPanel3D);
  PickUse3DResetPicks->setObjectName("PickUse3DResetPicks");
  bins->addWidget(PickUse3DResetPicks);
  PickPanel3D->hide();
  if (row) {
    // Both go before the row's last item. The count is read again for the second insert, so the
    // panel follows its box: with 6 items they take index 5 and 6.
    row->insertWidget(row->count() - 1, PickUse3DPicks);
    row->insertWidget(row->count() - 1, PickPanel3D);
  }
  connect(PickUse3DPicks, &QCheckBox::toggled, this, [this](bool on) { PickUse3DPicksClick(on); });
  // Index 0 is "approximate" and 1 is "exact", in the order of addItems above; the same number is
  // stored as the calculation.
  connect(PickUse3DBinCalculation, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
    PickUse3DPicksBin->setEnabled(i == 0);
    PickUse3DPicksBinExact->setEnabled(i == 1);
    ThreeDPickBins.Calculation = i;
  });
  // Either factor redraws the current picks over the boxes' clean copies.
  connect(PickUse3DPicksBin, QOverload<int>::of(&QSpinBox::valueChanged), this, [](int bin) {
    ThreeDPickBins.Approximate = bin;
    RedrawActualPicks();
  });
  connect(PickUse3DPicksBinExact, QOverload<int>::of(&QSpinBox::valueChanged), this, [](int bin) {
    ThreeDPickBins.Exact = bin;
    RedrawActualPicks();
  });
  connect(PickUse3DResetPicks, &QCheckBox::toggled, this,
          [](bool on) { DataAnalysisState.Controls.PickUse3DResetPicks = on; });
}

void TDataAnalysis::PickUse3DPicksClick(bool checked) {
  PickPanel3D->setVisible(checked);
  PlotWindowState.PickUse3DPicks = checked;
  StartupState.UsePicks3D = checked;
  // Unchecking only hides the panel and clears the two flags; the pick settings made further down
  // stay as they are.
  if (!checked) return;
  DataAnalysisState.ReceiverGeometryAllZero = ReceiverGeometryAllZeroOf(Header.DataFileNames[1]);
  LoadFileHeaderOfSlot(1);
  if (DataAnalysisState.ReceiverGeometryAllZero) {
    if (platform::MessageDlg("traceheader receiver geometries are all 0 - automatic acutalizing based on the "
                             "fileheader coordinates?",
                             platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes) {
      // This calls the method again with false, which hides the panel and clears the flags, so a
      // plain return is enough here.
      PickUse3DPicks->setChecked(false);
      return;
    }
    bool failed = false;
    ApplyTraceHeaderOperation(Header.DataFileNames[1], "fileheader", failed);
  }
  // Reached when the receiver geometry is not all zero, or after the user has agreed to the file
  // header operation.
  PickMode.PickUseCodeBox = true;
  PickMode.PickUseLayerShowColorsBox = true;
  Reset1Click(TDataAnalysisSender::Reset1);
  PickGestures.ChangePickPosition = true;
}

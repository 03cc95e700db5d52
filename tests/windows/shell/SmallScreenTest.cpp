// The windows on a 1280 x 800 and a 1600 x 1000 screen: each fits the screen,
// and none of their shown controls is cut by its window or too narrow for its
// text. The tests run as CTest entries of their own on offscreen screens of
// those sizes (tests/windows/small-screen.json, screen-1600x1000.json); on
// any other screen they are skipped.
#include "WindowTestFixture.h"

#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/fixedarray/Kor3DScanForm.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/velocity/KorNmoForm.h"

#include "datafile/ProjectTree.h"
#include "geometry/LineMap.h"
#include "model/Settings.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/TraceEditDialog.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"
#include "windows/procdialogs/TraceInterpolationForm.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QStyle>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

bool OnSmallScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s && (s->geometry().size() == QSize(1280, 800) || s->geometry().size() == QSize(1600, 1000));
}

// Inside a scroll area a control may lie outside the window: the user
// scrolls to it.
bool Scrolled(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
  return false;
}

// What the user cannot see of the window's shown controls.
std::vector<std::string> Problems(QWidget* window) {
  std::vector<std::string> problems;
  const QRect screen = window->screen()->availableGeometry();
  if (!screen.contains(window->frameGeometry()))
    problems.push_back("window " + std::to_string(window->width()) + " x " + std::to_string(window->height()) +
                       " at " + std::to_string(window->frameGeometry().x()) + ", " +
                       std::to_string(window->frameGeometry().y()) + " does not fit the screen");
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Controls of a window of its own that the window owns are that
    // window's.
    if (!w->isVisibleTo(window) || w->window() != window || Scrolled(w, window)) continue;
    // A spin box's own edit is named after its spin box.
    const QWidget* named = w->objectName().startsWith("qt_") && w->parentWidget() ? w->parentWidget() : w;
    const std::string name = named->objectName().isEmpty() ? w->metaObject()->className()
                                                           : named->objectName().toStdString();
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().contains(r))
      problems.push_back(name + " lies outside its window (" + std::to_string(r.x()) + ", " + std::to_string(r.y()) +
                         ", " + std::to_string(r.width()) + " x " + std::to_string(r.height()) + " in " +
                         std::to_string(window->width()) + " x " + std::to_string(window->height()) + ")");
    int need = 0;
    if (const auto* e = qobject_cast<QLineEdit*>(w))
      need = e->fontMetrics().horizontalAdvance(e->text()) + 8;
    else if (const auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull())
      need = l->minimumSizeHint().width();
    else if (const auto* b = qobject_cast<QPushButton*>(w); b && b->icon().isNull())
      // The caption and the button's frame; the style's least width of a
      // push button cuts nothing.
      need = b->fontMetrics().horizontalAdvance(b->text().remove('&')) +
             2 * (b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 1);
    else if (const auto* a = qobject_cast<QAbstractButton*>(w); a && !a->text().isEmpty())
      need = w->minimumSizeHint().width();
    else if (qobject_cast<QComboBox*>(w))
      need = w->minimumSizeHint().width();
    if (need > 0 && w->width() < need)
      problems.push_back(name + " is " + std::to_string(w->width()) + " wide for " + std::to_string(need));
  }
  // A panel that scrolls only up and down shows the whole width of its rows.
  for (const QScrollArea* area : window->findChildren<QScrollArea*>()) {
    if (!area->isVisibleTo(window) || area->window() != window || !area->widget() ||
        area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
      continue;
    const int need = area->widget()->minimumSizeHint().width();
    if (area->viewport()->width() < need)
      problems.push_back((area->parentWidget() ? area->parentWidget()->objectName().toStdString() : std::string()) +
                         ": its rows need " + std::to_string(need) + " of " +
                         std::to_string(area->viewport()->width()));
  }
  // Panels side by side never lie over one another.
  std::vector<const QGroupBox*> panels;
  for (const QGroupBox* g : window->findChildren<QGroupBox*>())
    if (g->isVisibleTo(window) && g->window() == window && !Scrolled(g, window)) panels.push_back(g);
  for (std::size_t i = 0; i < panels.size(); ++i)
    for (std::size_t j = i + 1; j < panels.size(); ++j)
      if (panels[i]->parentWidget() == panels[j]->parentWidget() &&
          panels[i]->geometry().intersects(panels[j]->geometry()))
        problems.push_back(panels[i]->objectName().toStdString() + " and " + panels[j]->objectName().toStdString() +
                           " overlap");
  return problems;
}

void ExpectSeenWhole(QWidget* window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QApplication::processEvents();
  const auto problems = Problems(window);
  std::string all;
  for (const std::string& p : problems)
    all += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << window->windowTitle().toStdString() << all;
}

class SmallScreen : public ::testing::Test {
protected:
  void SetUp() override {
    if (!OnSmallScreen())
      GTEST_SKIP() << "runs on the 1280 x 800 and 1600 x 1000 offscreen screens of its own CTest entries";
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
  }
  std::unique_ptr<testsupport::ShellEnvironment> env;
};

TEST_F(SmallScreen, TheGainDialogFitsAndShowsItsControlsWhole) {
  TraceEditDialogVariant = {};
  TraceEditDialogVariant[kVariantGain] = true;
  TTraceInterpolationProcessing form;
  Windows.TraceInterpolationProcessing = &form;
  form.ResetAllFilterChecked();
  ExpectSeenWhole(&form);
  Windows.TraceInterpolationProcessing = nullptr;
  TraceEditDialogVariant = {};
}

TEST_F(SmallScreen, TheLoadPanelFitsAndShowsItsControlsWhole) {
  TKorvexw2DLiteGeometry_Processing panel;
  ExpectSeenWhole(&panel);
}

TEST_F(SmallScreen, TheWebMapFitsAndShowsItsControlsWhole) {
  TGPSMapForm map;
  ExpectSeenWhole(&map);
}

// The line map of two lines: besides fitting, its picture shows the x axis
// along its bottom margin.
TEST_F(SmallScreen, TheLineMapShowsItsXAxisInsideTheWindow) {
  window2dtest::TProject project;
  window2dtest::ResetWindowGlobals();
  LineMap = TLineMapState{};
  CreateStartupWindows();
  Settings.ProjectDirectory = project.dir.str();
  for (const auto& [name, y] : {std::pair{"A.00T", 0.0}, {"B.00T", 5.0}}) {
    window2dtest::TLine line;
    line.Parameters = [y = y] {
      Header.XStart = 0, Header.XEnd = 9, Header.YStart = Header.YEnd = y;
      Header.ProfileDirection = "X";
      Header.ProfileConstantDirection = "Y";
    };
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), name, line);
  }
  Windows.DataAnalysis->show();
  Windows.DataAnalysis->interactivechoice1->trigger();
  TIntChoiceForm& map = *Windows.IntChoiceForm;
  ExpectSeenWhole(&map);
  const QRect view(map.Image1View->mapTo(&map, QPoint(0, 0)), map.Image1View->size());
  EXPECT_TRUE(map.rect().contains(view));
  // Labels and ticks below the map area, within the shown picture.
  const QImage& picture = map.Image1.Picture().Picture();
  const int from = map.Image1.Height() - LineMap.MapMarginBottom;
  ASSERT_GT(LineMap.MapMarginBottom, 0);
  ASSERT_LE(map.Image1.Height(), map.Image1View->height());
  int marks = 0;
  for (int y = from; y < map.Image1.Height(); ++y)
    for (int x = 0; x < map.Image1.Width(); ++x)
      if (picture.pixel(x, y) != QColor(Qt::white).rgb()) ++marks;
  EXPECT_GT(marks, 20);
  window2dtest::ResetWindowGlobals();
  LineMap = TLineMapState{};
}

// Seen whole as it opens and when it fills the screen.
void ExpectSeenWholeAtBothSizes(QWidget* window) {
  {
    SCOPED_TRACE("as opened");
    ExpectSeenWhole(window);
  }
  const QRect screen = window->screen()->availableGeometry();
  const QRect outer = window->frameGeometry(), inner = window->geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
  window->setGeometry(screen.marginsRemoved(frame));
  QApplication::processEvents();
  SCOPED_TRACE("filling the screen");
  ExpectSeenWhole(window);
}

// A module window that the window manager places where part of it lies
// past the screen's edges (the fixed-array viewer, 0.85 of the screen, put
// at 241, 170 on a 1600 x 1000 screen; the 3D window, the travel-time
// window) is moved back within the screen's free area, whole; one that a
// stored size makes as large as the screen is no larger than that area.
TEST_F(SmallScreen, AModuleWindowPlacedPastTheScreensEdgeComesBackWithin) {
  window2dtest::ResetWindowGlobals();
  CreateStartupWindows();
  TKorvexWin& main = *Windows.KorvexWin;
  Settings.ProjectDirectory = env->Program();
  const QRect free = main.screen()->availableGeometry();
  const auto placedBack = [&](QWidget* window) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QApplication::processEvents();
    for (const QPoint at : {QPoint(241, 170), QPoint(free.right() - 100, free.bottom() - 100), QPoint(-300, -200)}) {
      window->move(at);
      QApplication::processEvents();
      EXPECT_TRUE(free.contains(window->frameGeometry()))
          << at.x() << ", " << at.y() << ": " << window->frameGeometry().x() << ", " << window->frameGeometry().y()
          << ", " << window->frameGeometry().width() << " x " << window->frameGeometry().height();
    }
  };
  {
    SCOPED_TRACE("fixed-array viewer");
    main.N3Dfixedarray1->trigger();
    ASSERT_TRUE(Windows.FixedArray3D_Form);
    placedBack(Windows.FixedArray3D_Form);
    Windows.FixedArray3D_Form->close();
  }
  {
    SCOPED_TRACE("fixed-array viewer at a stored size of the whole screen less a little");
    Settings.FixedArray.FixedArrayWindowWidth = free.width() - 2;
    Settings.FixedArray.FixedArrayWindowHeight = free.height() - 2;
    main.N3Dfixedarray1->trigger();
    ASSERT_TRUE(Windows.FixedArray3D_Form);
    placedBack(Windows.FixedArray3D_Form);
    Windows.FixedArray3D_Form->close();
    Settings.FixedArray.FixedArrayWindowWidth = Settings.FixedArray.FixedArrayWindowHeight = 0;
  }
  {
    SCOPED_TRACE("3D interpretation");
    main.N3Ddatainterpretation1->trigger();
    ASSERT_TRUE(Windows.Kor3DAnalysis);
    placedBack(Windows.Kor3DAnalysis);
    Windows.Kor3DAnalysis->close();
  }
  {
    SCOPED_TRACE("travel-time analysis");
    main.traveltimeanalysis1->trigger();
    ASSERT_TRUE(Windows.TravelTimeAnalysisForm);
    placedBack(Windows.TravelTimeAnalysisForm);
    Windows.TravelTimeAnalysisForm->close();
  }
  window2dtest::ResetWindowGlobals();
}

// Every window of the modules, opened from the main window of the full
// layout as a user opens it: the main window itself, velocity analysis,
// travel times, modelling with its FD, ray and tomography panels open side
// by side and its point table, the 3D window with its cube panel, the cube
// window, the fixed-array viewer and the 3D scan.
TEST_F(SmallScreen, EveryModuleWindowFitsAndShowsItsControlsWhole) {
  window2dtest::ResetWindowGlobals();
  CreateStartupWindows();
  TKorvexWin& main = *Windows.KorvexWin;
  Settings.ProjectDirectory = env->Program();
  Settings.ProgramDataDirectory = env->Program();
  {
    SCOPED_TRACE("main window");
    ExpectSeenWholeAtBothSizes(&main);
    // Its version line is shown whole on one line.
    auto* memo = main.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_TRUE(memo && memo->isVisible());
    const QFontMetrics metrics(memo->font());
    EXPECT_GE(memo->viewport()->width(), metrics.horizontalAdvance(memo->toPlainText()));
    EXPECT_GE(memo->viewport()->height(), metrics.height());
    EXPECT_EQ(memo->document()->lineCount(), 1);
  }
  {
    SCOPED_TRACE("velocity analysis");
    main.CMPvelocityanalysis1->trigger();
    ASSERT_TRUE(Windows.KorNmoForm);
    ExpectSeenWholeAtBothSizes(Windows.KorNmoForm);
    Windows.KorNmoForm->close();
  }
  {
    SCOPED_TRACE("travel-time analysis");
    main.traveltimeanalysis1->trigger();
    ASSERT_TRUE(Windows.TravelTimeAnalysisForm);
    ExpectSeenWholeAtBothSizes(Windows.TravelTimeAnalysisForm);
    Windows.TravelTimeAnalysisForm->close();
  }
  {
    SCOPED_TRACE("modelling with the FD, ray and tomography panels");
    main.modelling1->trigger();
    TModellingForm* m = Windows.ModellingForm;
    ASSERT_TRUE(m);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m->FDButton), static_cast<QAbstractButton*>(m->RayButton),
                               static_cast<QAbstractButton*>(m->TomographyButton)}) {
      QTest::mouseClick(b, Qt::LeftButton);
      EXPECT_TRUE(b->isChecked());
    }
    ExpectSeenWholeAtBothSizes(m);
    // The point table, a window of its own beside it.
    if (m->ModelTableForm && m->ModelTableForm->isVisible()) {
      SCOPED_TRACE("point table");
      ExpectSeenWhole(m->ModelTableForm);
    }
    m->close();
  }
  {
    SCOPED_TRACE("3D interpretation with its cube panel");
    main.N3Ddatainterpretation1->trigger();
    TKor3DAnalysis* k = Windows.Kor3DAnalysis;
    ASSERT_TRUE(k);
    ExpectSeenWholeAtBothSizes(k);
    volume3dtest::T3DFile cube;
    cube.Folder = env->Program();
    cube.Lines = {8, 8, 8, 8};
    cube.Samples = 16;
    const std::string file = volume3dtest::Write3DFile(cube);
    platform::Dialogs::QueueModal("OpenFileDialog1", [k, file] {
      k->OpenDialogFiles = {file};
      return int(platform::mrOk);
    });
    k->rohdata1->trigger();
    k->SpeedButton19->click();
    ASSERT_TRUE(k->Cube3DOptions->isVisibleTo(k));
    ExpectSeenWholeAtBothSizes(k);
    k->close();
  }
  {
    SCOPED_TRACE("cube window");
    TCube3DForm* cube = TCube3DForm::Open(0, &main);
    ASSERT_TRUE(cube);
    ExpectSeenWholeAtBothSizes(cube);
    TCube3DForm::CloseIfOpen();
  }
  {
    SCOPED_TRACE("fixed-array viewer");
    main.N3Dfixedarray1->trigger();
    ASSERT_TRUE(Windows.FixedArray3D_Form);
    ExpectSeenWholeAtBothSizes(Windows.FixedArray3D_Form);
    Windows.FixedArray3D_Form->close();
  }
  {
    SCOPED_TRACE("3D scan");
    main.Scan3D1->trigger();
    ASSERT_TRUE(Windows.Kor3DScanForm);
    ExpectSeenWholeAtBothSizes(Windows.Kor3DScanForm);
    Windows.Kor3DScanForm->close();
  }
  window2dtest::ResetWindowGlobals();
}

} // namespace

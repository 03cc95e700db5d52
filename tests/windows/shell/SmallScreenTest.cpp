// The windows on a 1280 x 800 screen: each fits the screen, and none of
// their shown controls is cut by its window or too narrow for its text. The
// test runs as its own CTest entry on an offscreen screen of that size (see
// tests/windows/small-screen.json); on any other screen it is skipped.
#include "WindowTestFixture.h"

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
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

bool OnSmallScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s && s->geometry().size() == QSize(1280, 800);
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
    if (!w->isVisibleTo(window) || w->isWindow() || Scrolled(w, window)) continue;
    const std::string name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().contains(r)) problems.push_back(name + " lies outside its window");
    int need = 0;
    if (const auto* e = qobject_cast<QLineEdit*>(w))
      need = e->fontMetrics().horizontalAdvance(e->text()) + 8;
    else if (const auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull())
      need = l->minimumSizeHint().width();
    else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w))
      need = w->minimumSizeHint().width();
    if (need > 0 && w->width() < need)
      problems.push_back(name + " is " + std::to_string(w->width()) + " wide for " + std::to_string(need));
  }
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
    if (!OnSmallScreen()) GTEST_SKIP() << "runs on the 1280 x 800 offscreen screen of its own CTest entry";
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

} // namespace

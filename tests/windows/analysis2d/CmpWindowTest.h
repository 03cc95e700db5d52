// The 2D window of a CMP line's tests: the window itself, its buttons and
// edits pressed and typed by name, and the globals of the CMP mode and of the
// velocity window reset when a test ends.
#pragma once
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "geometry/CmpGeometry.h"
#include "velocity/CmpPanel.h"
#include "velocity/NmoStack.h"
#include "velocity/VelocitySpectrum.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/shell/WindowRegistry.h"
#include "windows/velocity/KorNmoForm.h"
#include "../velocity/VelocityWindowTestSupport.h"
#include "support/SyntheticProfile.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cmpwindowtest {

class TCmpWindowTest : public window2dtest::WindowProjectTest {
protected:
  // The globals of the CMP mode and the velocity window as a new program
  // has them, and the 2D window shown at 1600 x 1000.
  void OpenWindow() {
    velocitywindowtest::ResetAnalysisGlobals();
    VelocitySpectrum = TVelocitySpectrumGlobals{};
    CmpPanel = TCmpPanelGlobals{};
    CmpGeometry = TCmpGeometry{};
    NmoStack = TNmoStackGlobals{};
    CursorCoordinates = TCursorCoordinateGlobals{};
    window = std::make_unique<TDataAnalysis>();
    window->show();
    window->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    if (Windows.KorNmoForm) Windows.KorNmoForm->hide();
    window.reset();
    CmpPanel = TCmpPanelGlobals{};
    CmpGeometry = TCmpGeometry{};
    CursorCoordinates = TCursorCoordinateGlobals{};
    velocitywindowtest::ResetAnalysisGlobals();
    window2dtest::ResetWindowGlobals();
  }
  // The largest semblance within 8 samples of t0 (time in ms, velocity in
  // m/s), read from the spectrum the velocity window wrote (one trace per
  // velocity from 1000 m/s in steps of 25, samples dt ms apart): what a user
  // sees as the maximum to click on.
  std::pair<double, double> SpectrumMaximum(double t0, double dt) const {
    const auto traces = testsupport::ReadSyntheticProfile(project.dir.str() + "/DUMMYDAT.DAT", true);
    double best = -1, time = t0, velocity = 0;
    for (std::size_t k = 0; k < traces.size(); ++k) {
      const std::vector<float>& s = traces[k].Samples;
      const int centre = static_cast<int>(std::lround(t0 / dt)) + 1;
      for (int i = centre - 8; i <= centre + 8; ++i)
        if (i >= 1 && i < static_cast<int>(s.size()) && s[static_cast<std::size_t>(i)] > best) {
          best = s[static_cast<std::size_t>(i)];
          time = (i - 1) * dt;
          velocity = 1000 + 25.0 * static_cast<double>(k);
        }
    }
    return {time, velocity};
  }
  // A click on the button's left edge, where a check or radio box takes it.
  void Click(const char* name) {
    auto* b = window->findChild<QAbstractButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    QCoreApplication::processEvents();
  }
  void Type(const char* edit, const std::string& text) {
    auto* e = window->findChild<QLineEdit*>(edit);
    ASSERT_NE(e, nullptr) << edit;
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QString::fromStdString(text));
  }

  std::unique_ptr<TDataAnalysis> window;
};

} // namespace cmpwindowtest

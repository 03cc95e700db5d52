// The hodogram window `HodogramForm`: the particle motion of the chosen
// plane at the 2D window's cursor, with its linearity and angle. The
// numbers come from analysis2d/ThreeComponentHodogram.
#pragma once
#include "analysis2d/ThreeComponentHodogram.h"
#include "windows/shell/WindowRegistry.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <string>

class QAction;
class QCheckBox;

// The picture of the window, shown as it is; a new blank one at each resize.
class THodogramImage : public QWidget {
public:
  explicit THodogramImage(QWidget* parent = nullptr);
  QImage Picture;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
};

class THodogramForm : public TShellForm {
  Q_OBJECT
public:
  explicit THodogramForm(QWidget* parent = nullptr);

  // Computes and draws the hodogram (see ComputeHodogram); actTraceNumber
  // comes back as the station's first trace.
  void PlotHodogramAndTracesIntoImage(const std::string& inputDataFile, double hodogramWindow, double actTime,
                                      std::int32_t& actTraceNumber, std::int32_t actPlane,
                                      std::int32_t actWindow, std::int32_t actComp);
  void exit1Click();

  THodogramImage* Image1 = nullptr;
  QWidget* Panel1 = nullptr;
  QCheckBox* ShowPoints = nullptr;
  QCheckBox* ShowLine = nullptr;
  QAction* exit1 = nullptr;
  // What was drawn last.
  THodogram Last;

private:
  void Draw(const THodogram& h);
};

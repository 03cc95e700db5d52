#include "windows/modelling/ModellingForm.h"

#include "model/ModelParameters.h"
#include "model/StartupGlobals.h"
#include "platform/Desktop.h"
#include "model/PlotSettings.h"
#include "model/TomographyParameters.h"
#include "interpretation/LayerShowFiles.h"
#include "interpretation/LayerShowModelExport.h"
#include "model/HeaderGlobals.h"
#include "modelling/ModelFiles.h"
#include "signal/VelocityFile1D.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/DiskSpace.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "support/TempDir.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/graphics/TypedKeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QApplication>
#include <QImage>
#include <QCheckBox>
#include <QClipboard>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QUrl>
#include <QLabel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Takes the pages the desktop would open.
class TModellingHelpCatcher : public QObject {
  Q_OBJECT
public:
  QUrl Opened;
public slots:
  void Open(const QUrl& url) { Opened = url; }
};

namespace {

using platform::Dialogs;

class ModellingWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    platform::CreateDirectories(env.File("proj/model"));
    platform::CreateDirectories(env.File("proj/ASCII"));
    Modelling = TModellingGlobals{};
    ModelTable = TModelTableGlobals{};
    ModelImage = TModelImageGlobals{};
    Open();
  }
  void TearDown() override { platform::ClearFreeSpaceOverride(); }

  void Open() {
    QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
    form = Windows.ModellingForm;
    ASSERT_NE(form, nullptr);
    form->resize(1100, 760);
    QApplication::processEvents();
    ASSERT_GT(form->Image1.Width(), 300);
    table = form->ModelTableForm;
    ASSERT_NE(table, nullptr);
  }

  // A model of three layers over 0..200 x 0..100, written by the program.
  std::string WriteModel(const std::string& name) {
    auto m = NewModelRecord();
    m->XMax = 200, m->ZMax = 100, m->WaveCode = 10;
    const float depths[3] = {0, 40, 70};
    for (int l = 1; l <= 3; ++l) {
      for (int i = 1; i <= 3; ++i) {
        Pt(m->Layers[l], i).X = 100.0f * (i - 1);
        Pt(m->Layers[l], i).Z = depths[l - 1] + (l > 1 ? 5.0f * (i - 1) : 0);
        Pt(m->Layers[l], i).Par[0] = 1000.0f * l;
      }
      m->Layers[l].Count = 3;
    }
    TFDParameterRecord fd;
    fd.DeltaX = 0.5f;
    const std::string file = env.File("proj/model/" + name);
    EXPECT_TRUE(SaveModelFile(file, *m, fd, false));
    return file;
  }
  void Load(const std::string& file) {
    Dialogs::QueueModal("ModelOpenDialog", [this, file] {
      form->DialogFile = file;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(form->Image1View, Qt::LeftButton, {}, from);
    QTest::mouseMove(form->Image1View, to);
    QTest::mouseRelease(form->Image1View, Qt::LeftButton, {}, to);
  }
  QPoint PixelOf(float x, float z) const { return QPoint(ModelPixelX(x), ModelPixelZ(z)); }
  void SetEdit(QLineEdit* e, const QString& text) {
    e->clear();
    QTest::keyClicks(e, text);
  }
  void SetCell(int row, int col, const QString& text) {
    QTableWidgetItem* item = table->StringGrid1->item(row, col);
    ASSERT_NE(item, nullptr);
    item->setText(text);
  }
  TModelRecord& M() { return *Modelling.ModelData; }
  // The colour within two pixels below or above a model position.
  bool ColourNear(float x, float z, TColor colour) {
    for (int dy = -2; dy <= 2; ++dy)
      if (form->Image1.Canvas().Pixel(ModelPixelX(x), ModelPixelZ(z) + dy) == colour) return true;
    return false;
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModelTableForm* table = nullptr;
};

TEST_F(ModellingWindowTest, AModelLoadedFromTheButtonIsShownAndTabled) {
  ASSERT_TRUE(table->isVisible());
  EXPECT_EQ(form->windowTitle(), "model generation/modelling");
  Load(WriteModel("three.MOD"));
  EXPECT_EQ(form->FileNameEdit->text(), "THREE");
  EXPECT_EQ(form->XMaxEdit->text(), "200");
  EXPECT_EQ(form->ZMaxEdit->text(), "100");
  EXPECT_EQ(form->WaveTypeBox->currentText(), "seismic(elastic)");
  EXPECT_EQ(ModelParameters.DeltaX, 0.5f);
  EXPECT_EQ(Modelling.ActualLayer, 1);
  EXPECT_EQ(form->LayerNumberEdit->value(), 1);
  // The actual layer (1, the surface) in red, the others black.
  EXPECT_TRUE(ColourNear(150, 0, clRed));
  EXPECT_TRUE(ColourNear(150, 47.5f, clBlack));
  EXPECT_FALSE(ColourNear(150, 20, clBlack));
  EXPECT_EQ(table->StringGrid1->horizontalHeaderItem(2)->text(), "vp[m/s]");
  EXPECT_EQ(table->StringGrid1->item(1, 0)->text(), "100");
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 1");
  // The view menu: labels on, points off.
  form->modelparameters1->trigger();
  EXPECT_TRUE(ModelImage.ShowParameters);
  form->showmodelpoints1->trigger();
  EXPECT_FALSE(ModelImage.ShowPoints);
}

// The point table's columns show their titles ("den.[g/cm³]") and values
// (seven digits) whole.
TEST_F(ModellingWindowTest, ThePointTablesColumnsShowTheirTitlesAndValuesWhole) {
  auto m = NewModelRecord();
  m->XMax = 400, m->ZMax = 100, m->WaveCode = 10;
  for (int l = 1; l <= 2; ++l) {
    for (int i = 1; i <= 3; ++i) {
      Pt(m->Layers[l], i).X = 123.4567f * (i - 1);
      Pt(m->Layers[l], i).Z = 50.0f * (l - 1);
      Pt(m->Layers[l], i).Par[0] = 1000.0f * l;
      Pt(m->Layers[l], i).Par[1] = 1234.567f;
      Pt(m->Layers[l], i).Par[2] = 2.345678f;
    }
    m->Layers[l].Count = 3;
  }
  TFDParameterRecord fd;
  const std::string file = env.File("proj/model/wide.MOD");
  ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
  Load(file);
  QTableWidget* grid = table->StringGrid1;
  ASSERT_GE(grid->columnCount(), 5);
  EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QString::fromUtf8("den.[g/cm\u00b3]"));
  EXPECT_EQ(grid->item(0, 4)->text(), "2.345678");
  const QFontMetrics header(grid->horizontalHeader()->font()), cells(grid->font());
  for (int c = 0; c < grid->columnCount(); ++c) {
    SCOPED_TRACE(c);
    EXPECT_GE(grid->columnWidth(c), 70);
    // The text and the cell's margins on both sides.
    EXPECT_GE(grid->columnWidth(c), header.horizontalAdvance(grid->horizontalHeaderItem(c)->text()) + 8);
    for (int r = 0; r < 3; ++r)
      if (const QTableWidgetItem* item = grid->item(r, c))
        EXPECT_GE(grid->columnWidth(c), cells.horizontalAdvance(item->text()) + 8) << r;
  }
}

// A model file cut short (a copy broken off, a disk that filled) is refused
// naming the file; the model, its name and its FD values stay.
TEST_F(ModellingWindowTest, ACutModelFileIsRefusedAndTheModelStays) {
  Load(WriteModel("three.MOD"));
  ASSERT_EQ(M().Layers[3].Count, 3);
  const auto before = std::vector<unsigned char>(reinterpret_cast<unsigned char*>(&M()),
                                                 reinterpret_cast<unsigned char*>(&M()) + sizeof(TModelRecord));
  const std::string whole = env.File("proj/model/three.MOD");
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(static_cast<std::int64_t>(bytes.size()), kModelFileSize);
  // Cut inside the layers, inside the FD record, and a file of a few bytes.
  for (const std::size_t size : {std::size_t{200000}, bytes.size() - 100, std::size_t{12}}) {
    SCOPED_TRACE(size);
    const std::string cut = env.File("proj/model/cut.MOD");
    testsupport::WriteAllBytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
    Dialogs::Reset();
    Load(cut);
    EXPECT_EQ(Dialogs::LastText(), "error during assigning model datafile " + cut + " - the file is incomplete or of another kind (" +
                                       std::to_string(size) + " of 5061511 bytes)");
    EXPECT_EQ(std::memcmp(&M(), before.data(), before.size()), 0);
    EXPECT_EQ(form->FileNameEdit->text(), "THREE");
    EXPECT_EQ(Modelling.ModelFileName, whole);
    EXPECT_EQ(ModelParameters.DeltaX, 0.5f);
    EXPECT_TRUE(ColourNear(150, 47.5f, clBlack));
  }
}

TEST_F(ModellingWindowTest, ZoomDragScrollAndResetThroughTheWidgets) {
  Load(WriteModel("zoom.MOD"));
  const auto shown = [] {
    return std::array<float, 4>{ModelImage.ZoomXMin, ModelImage.ZoomXMax, ModelImage.ZoomZMin, ModelImage.ZoomZMax};
  };
  // Without the zoom button a drag zooms nothing.
  Drag(PixelOf(50, 20), PixelOf(100, 60));
  EXPECT_EQ(shown(), (std::array<float, 4>{0, 200, 0, 100}));
  QTest::mouseClick(form->ManualZoomButton, Qt::LeftButton);
  ASSERT_TRUE(form->ManualZoomButton->isChecked());
  Drag(PixelOf(100, 60), PixelOf(50, 20));
  EXPECT_FALSE(form->ManualZoomButton->isChecked());
  const auto reversed = shown();
  EXPECT_NEAR(reversed[0], 50, 1);
  EXPECT_NEAR(reversed[1], 100, 1);
  EXPECT_NEAR(reversed[3], 60, 1);
  EXPECT_GT(form->HorScrollBar1->maximum(), 0);
  // The same rectangle the other way round gives the same range.
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  EXPECT_EQ(form->HorScrollBar1->maximum(), 0);
  EXPECT_EQ(shown(), (std::array<float, 4>{0, 200, 0, 100}));
  QTest::mouseClick(form->ManualZoomButton, Qt::LeftButton);
  Drag(PixelOf(50, 20), PixelOf(100, 60));
  EXPECT_EQ(shown(), reversed);
  // A rectangle without height changes nothing and still releases the button.
  QTest::mouseClick(form->ManualZoomButton, Qt::LeftButton);
  Drag(PixelOf(60, 30), PixelOf(90, 30));
  EXPECT_EQ(shown(), reversed);
  EXPECT_FALSE(form->ManualZoomButton->isChecked());
  // Dragging the thumb does not move the view; its release does.
  QScrollBar* bar = form->HorScrollBar1;
  bar->setSliderDown(true);
  bar->setValue(bar->maximum());
  EXPECT_EQ(shown(), reversed);
  bar->setSliderDown(false);
  EXPECT_NEAR(ModelImage.ZoomXMax, 200, 1e-3);
  EXPECT_NEAR(ModelImage.ZoomXMax - ModelImage.ZoomXMin, reversed[1] - reversed[0], 1e-3);
  // Edited range edits become model and shown range on reset.
  SetEdit(form->XMaxEdit, "400");
  form->Reset1->trigger();
  EXPECT_EQ(ModelImage.ModelXMax, 400);
  EXPECT_EQ(ModelImage.ZoomXMax, 400);
  EXPECT_EQ(M().XMax, 400);
  EXPECT_EQ(form->VerScrollBar1->maximum(), 0);
}

TEST_F(ModellingWindowTest, SavingAsksNamesAndRefuses) {
  Load(WriteModel("first.MOD"));
  SetEdit(form->FileNameEdit, "second");
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "saving the acutal model under second?");
  EXPECT_FALSE(platform::FileExists(env.File("proj/model/second.MOD")));
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  ASSERT_TRUE(platform::FileExists(env.File("proj/model/second.MOD")));
  EXPECT_EQ(testsupport::ReadAllBytes(env.File("proj/model/second.MOD")).size(), 5061511u);
  Dialogs::QueueAnswer(platform::mrNo);
  form->savemodel1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "saving the acutal model under second? - file already exists");
  // The old format, through its check box.
  QTest::mouseClick(form->ModelOldFormat, Qt::LeftButton);
  SetEdit(form->FileNameEdit, "../old");
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  EXPECT_EQ(form->FileNameEdit->text(), "old") << "the name is one name component";
  EXPECT_EQ(testsupport::ReadAllBytes(env.File("proj/model/old.MOD")).size(), 4059511u);
  SetEdit(form->FileNameEdit, "");
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no filename given");
  Settings.CheckDiskSpace = true;
  platform::SetFreeSpaceOverride(5061510);
  SetEdit(form->FileNameEdit, "full");
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "not enough space on disk for saving model ");
  EXPECT_FALSE(platform::FileExists(env.File("proj/model/full.MOD")));
  // A refused file leaves the model on the screen.
  testsupport::WriteText(env.File("proj/model/text.mod"), std::string(3000, '7'));
  Load(env.File("proj/model/text.mod"));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning model datafile " + env.File("proj/model/text.mod") +
                                     " - the file is incomplete or of another kind (3000 of 5061511 bytes)");
  EXPECT_EQ(M().Layers[3].Count, 3);
}

TEST_F(ModellingWindowTest, ResetTopographyQuestionAndReopening) {
  Load(WriteModel("reset.MOD"));
  // The topography box: No keeps box, flag and everything else.
  form->TopographyBox->setChecked(true);
  ASSERT_EQ(M().Topography, 1);
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->TopographyBox, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "you want to disable the topography - the topography will be lost - okay?");
  EXPECT_TRUE(form->TopographyBox->isChecked());
  EXPECT_EQ(M().Topography, 1);
  // The rays' depths stay on the topography.
  auto* ray = form->findChild<TModellingRayPanel*>("RayPanel");
  ASSERT_NE(ray, nullptr);
  EXPECT_EQ(ray->RaySourceZType->currentText(), "topog.");
  EXPECT_EQ(ray->RayRecZType->currentText(), "topog.");
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->TopographyBox, Qt::LeftButton);
  EXPECT_FALSE(form->TopographyBox->isChecked());
  EXPECT_EQ(M().Topography, 0);
  EXPECT_EQ(ray->RaySourceZType->currentText(), "value");
  EXPECT_EQ(ray->RayRecZType->currentText(), "value");
  // The model reset asks; No keeps the model.
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->ResetButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "you want to reset the model - all actual model parameters will be lost - okay?");
  EXPECT_EQ(M().Layers[3].Count, 3);
  // Closing and opening again keeps the layers; the range edits show 0,
  // the tomography and ray records start from their defaults.
  ModelParameters.Nx = 9;
  TomographyParameters = TTomographyParameterRecord{};
  RayParameters.NetStarSize = 3;
  form->exit1->trigger();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Windows.ModellingForm);
  EXPECT_FALSE(Windows.KorvexWin->ButtonModelling->isChecked());
  Open();
  EXPECT_EQ(M().Layers[3].Count, 3);
  EXPECT_EQ(form->XMaxEdit->text(), "0");
  EXPECT_EQ(ModelParameters.Nx, 0);
  // The FD record's defaults: a total wavefield, the first absorbing range,
  // the EY component excited and registered.
  EXPECT_EQ(ModelParameters.OutputType, 2);
  EXPECT_EQ(ModelParameters.BoundaryCondition, 1);
  EXPECT_EQ(ModelParameters.Excitation[1], 1);
  EXPECT_EQ(ModelParameters.Registration[1], 1);
  auto* boundary = form->findChild<QComboBox*>("BoundaryConditions");
  ASSERT_NE(boundary, nullptr);
  EXPECT_EQ(boundary->currentIndex(), 1);
  EXPECT_EQ(TomographyParameters.MaxIterations, 10);
  EXPECT_FLOAT_EQ(TomographyParameters.Threshold, 0.001f);
  EXPECT_EQ(RayParameters.NetStarSize, 10);
  auto* iterations = form->findChild<QLineEdit*>("MaxIterationsEdit");
  ASSERT_NE(iterations, nullptr);
  EXPECT_EQ(iterations->text(), "10");
  Dialogs::QueueAnswer(platform::mrYes);
  form->resetmodel1->trigger();
  EXPECT_EQ(M().Layers[3].Count, 0);
  EXPECT_EQ(Modelling.ActualLayer, 1);
}

TEST_F(ModellingWindowTest, AStoredSizeLargerThanTheScreenOpensMaximised) {
  form->exit1->trigger();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  Settings.Modelling.ModellingWindowWidth = screen.width() + 500;
  Settings.Modelling.ModellingWindowHeight = screen.height() + 500;
  QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
  form = Windows.ModellingForm;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  EXPECT_LE(form->width(), screen.width());
}

TEST_F(ModellingWindowTest, PointTableCellsButtonsAndTitles) {
  Load(WriteModel("table.MOD"));
  form->LayerNumberEdit->setValue(2);
  Modelling.ActualLayer = 2;
  table->ActualizeStringGrid1(true);
  // A vp of 0 typed into the cell becomes 1000 on "update model".
  SetCell(1, 2, "0");
  QTest::mouseClick(table->UpdateButton, Qt::LeftButton);
  EXPECT_EQ(Pt(M().Layers[2], 2).Par[0], 1000) << "vp 0 becomes 1000";
  // With network ray tracing chosen in the shown ray panel it stays 0.
  QTest::mouseClick(form->RayButton, Qt::LeftButton);
  auto* rayType = form->findChild<QComboBox*>("RayTracingType");
  ASSERT_NE(rayType, nullptr);
  rayType->setCurrentIndex(rayType->findText("network"));
  SetCell(1, 2, "0");
  QTest::mouseClick(table->UpdateButton, Qt::LeftButton);
  EXPECT_EQ(Pt(M().Layers[2], 2).Par[0], 0) << "vp 0 stays 0 for the network tracer";
  // Another tracer, or the panel hidden: the default again.
  rayType->setCurrentIndex(rayType->findText("FD-Vidale"));
  QTest::mouseClick(table->UpdateButton, Qt::LeftButton);
  EXPECT_EQ(Pt(M().Layers[2], 2).Par[0], 1000);
  QTest::mouseClick(form->RayButton, Qt::LeftButton);
  // A cell that is no number: the layer stays.
  SetCell(0, 0, "x1");
  SetCell(3, 0, "300");
  SetCell(3, 1, "80");
  QTest::mouseClick(table->UpdateButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "'x1' is not a valid floating point value");
  EXPECT_EQ(M().Layers[2].Count, 3);
  EXPECT_EQ(Pt(M().Layers[2], 1).X, 0);
  SetCell(0, 0, "0");
  QTest::mouseClick(table->UpdateButton, Qt::LeftButton);
  EXPECT_EQ(M().Layers[2].Count, 4);
  // A row title marks the row for "take over".
  QHeaderView* rows = table->StringGrid1->verticalHeader();
  const int y = rows->sectionViewportPosition(1) + rows->sectionSize(1) / 2;
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(rows->width() / 2, y));
  EXPECT_EQ(table->StringGrid1->verticalHeaderItem(1)->text(), "2 x");
  table->StringGrid2->item(0, 0)->setText("4321");
  QTest::mouseClick(table->TakeOverButton, Qt::LeftButton);
  EXPECT_EQ(Pt(M().Layers[2], 2).Par[0], 4321);
  EXPECT_EQ(Pt(M().Layers[2], 1).Par[0], 2000);
  EXPECT_EQ(table->StringGrid1->verticalHeaderItem(1)->text(), "2");
  // Random layer settings through the check box and edits.
  QTest::mouseClick(table->RandomLayer, Qt::LeftButton);
  EXPECT_TRUE(table->RandomGroupBox->isVisible());
  SetEdit(table->RandomDensity, "250");
  QTest::mouseClick(table->UpdateButton, Qt::LeftButton);
  EXPECT_EQ(M().Layers[2].RandomLayer, 1);
  EXPECT_EQ(M().Layers[2].RandomDensity, 100);
  EXPECT_EQ(table->RandomDensity->text(), "100");
  // A circle from the layer type list and "place object".
  form->LayerTypeBox->setCurrentIndex(1);
  emit form->LayerTypeBox->activated(1);
  EXPECT_TRUE(table->PlaceObject->isEnabled());
  EXPECT_EQ(table->SlopeLabel->text(), "nr.of points");
  SetEdit(table->LengthEdit, "10");
  SetEdit(table->SlopeEdit, "5");
  SetEdit(table->CenterXEdit, "100");
  SetEdit(table->CenterZEdit, "50");
  QTest::mouseClick(table->PlaceObject, Qt::LeftButton);
  EXPECT_EQ(M().Layers[4].Count, 11);
  EXPECT_EQ(M().Layers[5].Count, 11);
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 5");
  // The parameter title selects the labelled parameter.
  QHeaderView* head = table->StringGrid2->horizontalHeader();
  QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, QPoint(head->sectionViewportPosition(1) + 5, 5));
  EXPECT_EQ(Modelling.SelectedParameter, 1);
  EXPECT_TRUE(table->StringGrid2->horizontalHeaderItem(1)->text().endsWith(" x"));
}

// The parameter grid shows the first point of the layer the table shows, at
// a load and at every change of layer: "take over all" then gives a layer
// its own values, never those of the layer shown before.
TEST_F(ModellingWindowTest, TheParameterGridFollowsTheActualLayer) {
  const auto shown = [this] { return table->StringGrid2->item(0, 0)->text(); };
  Load(WriteModel("first.MOD"));
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 1");
  EXPECT_EQ(shown(), "1000");
  form->LayerNumberEdit->setValue(3);
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 3");
  EXPECT_EQ(shown(), "3000");
  // A model loaded while layer 3 was the actual one.
  Load(WriteModel("second.MOD"));
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 1");
  EXPECT_EQ(shown(), "1000");
  if (!table->TakeOverAll->isChecked()) QTest::mouseClick(table->TakeOverAll, Qt::LeftButton, {}, QPoint(6, table->TakeOverAll->height() / 2));
  QTest::mouseClick(table->TakeOverButton, Qt::LeftButton);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Pt(M().Layers[1], i).Par[0], 1000) << i;
  EXPECT_EQ(Pt(M().Layers[3], 1).Par[0], 3000);
  // A value typed into the grid stays while the layer does.
  table->StringGrid2->item(0, 0)->setText("1500");
  QTest::mouseClick(table->UpdateButton, Qt::LeftButton);
  EXPECT_EQ(shown(), "1500");
}

TEST_F(ModellingWindowTest, AsciiImportExportAndTheClipboard) {
  Load(WriteModel("ascii.MOD"));
  const std::string file = env.File("proj/ASCII/layer.txt");
  {
    std::ofstream f(file);
    for (int i = 0; i < 1001; ++i) f << i * 0.3 << " " << 20 + i * 0.01 << "\n";
  }
  Modelling.ActualLayer = 2;
  table->ActualizeStringGrid1(true);
  Dialogs::QueueModal("ModelTableOpenDialog", [this, file] {
    table->DialogFile = file;
    table->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(table->LoadFromAscii, Qt::LeftButton);
  EXPECT_EQ(M().Layers[2].Count, 201);
  EXPECT_EQ(form->XMaxEdit->text(), "300");
  EXPECT_EQ(ModelImage.ZoomXMax, 300);
  const std::string out = env.File("proj/ASCII/out.txt");
  Dialogs::QueueModal("ModelTableSaveDialog", [this, out] {
    table->DialogFile = out;
    table->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(table->StoreToAscii, Qt::LeftButton);
  std::ifstream in(out);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  EXPECT_EQ(lines, 201);
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(form->CopyToClipboardButton, Qt::LeftButton);
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_FALSE(copied.isNull());
  EXPECT_EQ(copied.width(), form->Image1View->width());
  EXPECT_TRUE(form->HorScrollBar1->isVisible());
}

} // namespace

namespace {

// The editing tests share the three-layer model of the fixture.
class ModelEditingWindowTest : public ModellingWindowTest {
protected:
  void SetUp() override {
    ModellingWindowTest::SetUp();
    Load(WriteModel("edit.MOD"));
    Dialogs::Reset();
    ed = ModellingEditor(form);
    ASSERT_NE(ed, nullptr);
  }
  void Mode(int setChange, int edit = -1) {
    QTest::mouseClick(ed->SetChangeGroup->button(setChange), Qt::LeftButton);
    if (edit >= 0) QTest::mouseClick(ed->EditGroup->button(edit), Qt::LeftButton);
  }
  void Click(float x, float z, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(form->Image1View, b, {}, PixelOf(x, z));
  }
  void TypeLayer(const char* text) {
    form->LayerNumberEdit->selectAll();
    QTest::keyClicks(form->LayerNumberEdit, text);
  }
  void SetLayer(int l, std::initializer_list<std::pair<float, float>> points) {
    ClearModelLayer(M().Layers[l]);
    for (const auto& [x, z] : points) {
      TModelPointRecord& p = Pt(M().Layers[l], ++M().Layers[l].Count);
      p.X = x, p.Z = z;
    }
    // The table shows the model again, so that it takes nothing stale back.
    table->ActualizeStringGrid1(false);
  }
  std::vector<float> Zs(int l) {
    std::vector<float> v;
    for (int i = 1; i <= M().Layers[l].Count; ++i) v.push_back(Pt(M().Layers[l], i).Z);
    return v;
  }
  // A list item chosen with the arrow keys, as a user does.
  void Choose(QComboBox* box, const QString& item) {
    const int target = box->findText(item);
    ASSERT_GE(target, 0) << item.toStdString();
    while (box->currentIndex() != target)
      QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
  }
  TModellingEditor* ed = nullptr;
  int Used() {
    int n = 0;
    for (int l = 1; l <= kModelLayers; ++l) n += M().Layers[l].Count > 0;
    return n;
  }
};

TEST_F(ModelEditingWindowTest, ChoosingLayersByClick) {
  // Far away from every layer still chooses the nearest one; a layer of one
  // point is never chosen.
  SetLayer(4, {{100, 95}});
  Mode(3);
  EXPECT_FALSE(ed->EditGroupBox->isEnabled());
  Click(100, 95);
  EXPECT_EQ(Modelling.ActualLayer, 3);
  EXPECT_EQ(form->LayerNumberEdit->value(), 3);
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 3");
  Click(10, 2);
  EXPECT_EQ(Modelling.ActualLayer, 1);
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, QPoint(form->Image1View->width() - 3, 2));
  EXPECT_EQ(Modelling.ActualLayer, 1);
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {},
                    QPoint(form->Image1View->width() - 3, form->Image1View->height() - 3));
  EXPECT_EQ(Modelling.ActualLayer, 3);
  Mode(4);
  EXPECT_TRUE(ed->EditGroupBox->isEnabled());
}

// "&interpolated physical parameters": the read-out's third line gives the
// parameter under the mouse as the model raster has it (layers 1000, 2000
// and 3000 below their boundaries), and its caption again when unticked.
TEST_F(ModelEditingWindowTest, TheReadOutShowsTheInterpolatedParameter) {
  auto* item = form->findChild<QAction*>("ShowVelocities");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "&interpolated physical parameters");
  EXPECT_FALSE(item->isChecked());
  const auto line = [this] { return form->ShowCoordinates->item(2)->text().toStdString(); };
  QTest::mouseMove(form->Image1View, PixelOf(50, 60));
  EXPECT_EQ(line(), "l:");
  item->trigger();
  ASSERT_TRUE(item->isChecked());
  const struct {
    float X, Z;
    const char* Text;
  } points[] = {{150, 92, "par:3000.0"}, {50, 60, "par:2000.0"}, {50, 20, "par:1000.000"}, {100, 48, "par:2000.0"}};
  for (const auto& p : points) {
    QTest::mouseMove(form->Image1View, PixelOf(p.X, p.Z));
    EXPECT_EQ(line(), p.Text) << p.X << " " << p.Z;
  }
  item->trigger();
  EXPECT_EQ(line(), "l:");
  QTest::mouseMove(form->Image1View, PixelOf(50, 60));
  EXPECT_EQ(line(), "l:");
}

TEST_F(ModelEditingWindowTest, SettingMovingAndRemovingPoints) {
  // "set point" appends, the redraw sorts: a point left of all is first.
  QTest::mouseClick(ed->NewLayer, Qt::LeftButton);
  EXPECT_EQ(Modelling.ActualLayer, 4);
  EXPECT_EQ(ed->SetChangeIndex(), 0);
  Click(150, 90);
  Click(50, 85);
  ASSERT_EQ(M().Layers[4].Count, 2);
  EXPECT_NEAR(Pt(M().Layers[4], 1).X, 50, 1);
  EXPECT_NEAR(Pt(M().Layers[4], 2).Z, 90, 1);
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 4");
  // "change p." drags the nearest point along.
  Mode(1);
  QTest::mousePress(form->Image1View, Qt::LeftButton, {}, PixelOf(52, 85));
  EXPECT_TRUE(ed->PointDragActive);
  QTest::mouseMove(form->Image1View, PixelOf(60, 70));
  EXPECT_NEAR(Pt(M().Layers[4], 1).Z, 70, 1);
  QTest::mouseRelease(form->Image1View, Qt::LeftButton, {}, PixelOf(70, 60));
  EXPECT_FALSE(ed->PointDragActive);
  EXPECT_NEAR(Pt(M().Layers[4], 1).X, 70, 1);
  EXPECT_NEAR(Pt(M().Layers[4], 1).Z, 60, 1);
  // A later move drags nothing.
  QTest::mouseMove(form->Image1View, PixelOf(20, 20));
  EXPECT_NEAR(Pt(M().Layers[4], 1).X, 70, 1);
  // "remove p. " takes the nearest point out.
  Mode(2);
  Click(148, 88);
  ASSERT_EQ(M().Layers[4].Count, 1);
  EXPECT_NEAR(Pt(M().Layers[4], 1).X, 70, 1);
  // A full layer takes no further point.
  ClearModelLayer(M().Layers[4]);
  for (int i = 1; i <= kLayerPoints; ++i) {
    Pt(M().Layers[4], i).X = 0.5f * i;
    Pt(M().Layers[4], i).Z = 90;
  }
  M().Layers[4].Count = kLayerPoints;
  table->ActualizeStringGrid1(false);
  Mode(0);
  Click(199, 95);
  EXPECT_EQ(Dialogs::LastText(), "max.number of 250 layerpoints reached");
  EXPECT_EQ(M().Layers[4].Count, kLayerPoints);
}

TEST_F(ModelEditingWindowTest, LayerOperationsOfTheEditGroup) {
  SetLayer(4, {{0, 85}, {200, 85}});
  SetLayer(5, {{0, 95}, {200, 95}});
  // Removing layer 3 of five leaves four; the former 4 and 5 move down.
  Mode(4, 0);
  Click(50, 72.5f);
  EXPECT_EQ(Used(), 4);
  EXPECT_EQ(Zs(3), (std::vector<float>{85, 85}));
  EXPECT_EQ(Zs(4), (std::vector<float>{95, 95}));
  EXPECT_EQ(M().Layers[5].Count, 0);
  // A click near the top removes the nearest layer below it, never layer 1.
  Click(100, 1);
  EXPECT_EQ(Zs(1), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(Used(), 3);
  // vert.move and hor.move by the amount.
  SetEdit(ed->AmountEdit, "5");
  Mode(4, 3);
  Click(100, 86);
  EXPECT_EQ(Zs(2), (std::vector<float>{90, 90}));
  SetLayer(2, {{50, 90}, {150, 90}});
  Mode(4, 4);
  SetEdit(ed->AmountEdit, "-20");
  Click(100, 90);
  EXPECT_EQ(Pt(M().Layers[2], 1).X, 30);
  EXPECT_EQ(Pt(M().Layers[2], 2).X, 130);
  // Averaging needs an amount of at least 1.
  const std::vector<float> before = Zs(2);
  SetEdit(ed->AmountEdit, "0");
  Mode(4, 1);
  Click(100, 90);
  EXPECT_EQ(Dialogs::LastText(), "average value must be greater or equal 1");
  EXPECT_EQ(Zs(2), before);
  // A word in the amount ends the action with the conversion error.
  SetEdit(ed->AmountEdit, "five");
  Mode(4, 2);
  Click(100, 90);
  EXPECT_EQ(Dialogs::LastText(), "'five' is not a valid floating point value");
  EXPECT_EQ(Zs(2), before);
  // Running mean of width 3 over three points of layer 1 keeps a flat line.
  SetEdit(ed->AmountEdit, "3");
  Click(100, 1);
  EXPECT_EQ(Zs(1), (std::vector<float>{0, 0, 0}));
}

TEST_F(ModelEditingWindowTest, PointsFromAdditionalModels) {
  // Two additional models with 100 points on layer 2, the model 50 of them.
  for (const char* name : {"add1.MOD", "add2.MOD"}) {
    auto a = NewModelRecord();
    a->XMax = 200, a->ZMax = 100;
    for (int i = 1; i <= 100; ++i) {
      Pt(a->Layers[2], i).X = (name[3] == '1' ? 0.5f : 1.25f) + 2.0f * (i - 1);
      Pt(a->Layers[2], i).Z = 45;
    }
    a->Layers[2].Count = 100;
    ASSERT_TRUE(SaveModelFile(env.File(std::string("proj/model/") + name), *a, TFDParameterRecord{}, false));
  }
  ClearModelLayer(M().Layers[2]);
  for (int i = 1; i <= 50; ++i) Pt(M().Layers[2], i).X = 4.0f * (i - 1), Pt(M().Layers[2], i).Z = 40;
  M().Layers[2].Count = 50;
  table->ActualizeStringGrid1(false);
  // While the additional models are hidden the click only refreshes.
  Mode(4, 5);
  Click(100, 42);
  EXPECT_EQ(M().Layers[2].Count, 50);
  // Shown already, with nothing chosen: the chosen models are drawn at once.
  ed->showadditionalmodels1->trigger();
  const QImage before = form->Image1View->grab().toImage();
  Dialogs::QueueModal("OpenAdditionalModels", [this] {
    ed->AdditionalModelFiles = {env.File("proj/model/add1.MOD"), env.File("proj/model/add2.MOD")};
    return static_cast<int>(platform::mrOk);
  });
  ed->loadadditionalmodel1->trigger();
  EXPECT_TRUE(ed->showadditionalmodels1->isChecked());
  EXPECT_NE(form->Image1View->grab().toImage(), before);
  // While shown a click with "comb.f.ad." takes their points.
  Click(100, 42);
  EXPECT_EQ(M().Layers[2].Count, 150);
  EXPECT_EQ(Modelling.ActualLayer, 2);
}

TEST_F(ModelEditingWindowTest, RightClickUndoAndTheLayerNumber) {
  const std::string before = std::string(reinterpret_cast<const char*>(&M()), sizeof(TModelRecord));
  const auto same = [&] { return std::memcmp(before.data(), &M(), sizeof(TModelRecord)) == 0; };
  // The right button only toggles the table and takes the undo copy.
  EXPECT_FALSE(ed->ModelTableInFront);
  Click(100, 40, Qt::RightButton);
  EXPECT_TRUE(ed->ModelTableInFront);
  Click(100, 40, Qt::RightButton);
  EXPECT_FALSE(ed->ModelTableInFront);
  EXPECT_TRUE(same());
  // A change, then two undos give the model as it was.
  SetEdit(ed->AmountEdit, "5");
  Mode(4, 3);
  Click(100, 46);
  EXPECT_FALSE(same());
  ed->Undo1->trigger();
  EXPECT_TRUE(same());
  ed->Undo1->trigger();
  EXPECT_TRUE(same());
  // The layer number may go one beyond the last used layer.
  TypeLayer("9");
  EXPECT_EQ(Modelling.ActualLayer, 4);
  EXPECT_EQ(form->LayerNumberEdit->text(), "4");
  TypeLayer("2");
  EXPECT_EQ(Modelling.ActualLayer, 2);
  EXPECT_EQ(table->ControlBox->title(), "act.layer no.: 2");
  EXPECT_EQ(Modelling.ParameterTemplate.Par[0], 2000);
  TypeLayer("0");
  EXPECT_EQ(Modelling.ActualLayer, 1);
  EXPECT_EQ(form->LayerNumberEdit->text(), "1");
  // "new" with every layer used stays at 500.
  for (int l = 1; l <= kModelLayers; ++l) SetLayer(l, {{0, 1}, {200, 1}});
  QTest::mouseClick(ed->NewLayer, Qt::LeftButton);
  EXPECT_EQ(Modelling.ActualLayer, 500);
}

TEST_F(ModelEditingWindowTest, MovesExtrapolationTopographyAndObjects) {
  SetEdit(ed->AmountEdit, "5");
  QTest::mouseClick(ed->TotalVerMove, Qt::LeftButton);
  // Layer 1 is the flat model top again after the redraw.
  EXPECT_EQ(Zs(1), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(Zs(2), (std::vector<float>{45, 50, 55}));
  EXPECT_EQ(Zs(3), (std::vector<float>{75, 80, 85}));
  QTest::mouseClick(ed->TotalHorMove, Qt::LeftButton);
  EXPECT_EQ(Pt(M().Layers[2], 1).X, 5);
  // Extrapolation to the model edges, horizontal and linear.
  SetLayer(2, {{50, 40}, {150, 50}});
  QTest::mouseClick(ed->HorExtrapolateButton, Qt::LeftButton);
  EXPECT_EQ(Zs(2), (std::vector<float>{40, 40, 50, 50}));
  EXPECT_EQ(Pt(M().Layers[2], 1).X, 0);
  EXPECT_EQ(Pt(M().Layers[2], 4).X, 200);
  SetLayer(2, {{50, 40}, {150, 50}});
  QTest::mouseClick(ed->LinExtrapolateButton, Qt::LeftButton);
  EXPECT_EQ(Zs(2), (std::vector<float>{35, 40, 50, 55}));
  // The topography of layer 1 added to the layers below and taken off again.
  SetLayer(1, {{0, 10}, {200, 10}});
  SetLayer(2, {{0, 40}, {200, 40}});
  form->TopographyBox->setChecked(true);
  QTest::mouseClick(ed->AddTopographyButton, Qt::LeftButton);
  EXPECT_EQ(Zs(2), (std::vector<float>{50, 50}));
  QTest::mouseClick(ed->RemoveTopographyButton, Qt::LeftButton);
  EXPECT_EQ(Zs(2), (std::vector<float>{40, 40}));
  // An object by click: two layers after the last used one.
  QTest::keyClick(form->LayerTypeBox, Qt::Key_Down);
  ASSERT_EQ(form->LayerTypeBox->currentText(), "circle");
  EXPECT_FALSE(ed->SetChangeBox->isEnabled());
  table->LengthEdit->setText("20");
  Click(100, 60);
  EXPECT_GT(M().Layers[4].Count, 2);
  EXPECT_GT(M().Layers[5].Count, 2);
  EXPECT_EQ(M().Layers[6].Count, 0);
}

TEST_F(ModelEditingWindowTest, FDPanelBindingsAndEnablingRules) {
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  ASSERT_TRUE(ed->FDGroupBox->isVisible());
  // The nominal frequency is kept as its period.
  SetEdit(ed->NomFrequencyEdit, "100");
  SetEdit(ed->DeltaXEdit, "0.25");
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  EXPECT_EQ(ModelParameters.SignalPeriod, 10);
  EXPECT_EQ(ModelParameters.DeltaX, 0.25f);
  EXPECT_EQ(ed->NomFrequencyEdit->text(), "100");
  ModelParameters.SignalPeriod = 0;
  form->ShowParametersInPanel();
  EXPECT_EQ(ed->NomFrequencyEdit->text(), "0");
  // The signal list: "Klauder" shows the frequency range, Ricker hides it.
  Choose(ed->SignalType, "Klauder");
  EXPECT_EQ(ModelParameters.SignalType, 7);
  EXPECT_TRUE(ed->FDMinMaxFrequencyPanel->isVisible());
  SetEdit(ed->FDMaxFrequencyEdit, "250");
  EXPECT_EQ(ModelParameters.MaxFrequency, 250);
  Choose(ed->SignalType, "Ricker");
  EXPECT_EQ(ModelParameters.SignalType, 2);
  EXPECT_FALSE(ed->FDMinMaxFrequencyPanel->isVisible());
  ModelParameters.SignalType = 7;
  form->ShowParametersInPanel();
  EXPECT_EQ(ed->SignalType->currentText(), "Klauder");
  ModelParameters.SignalType = 0;
  form->ShowParametersInPanel();
  // Total wavefield: no receiver line, xz scaling; a single line the other way.
  Choose(ed->OutputType, "total wavefield");
  EXPECT_FALSE(ed->RecXStartEdit->isEnabled());
  EXPECT_FALSE(ed->RecZEndLabel->isEnabled());
  EXPECT_TRUE(ed->XZScaleEdit->isEnabled());
  Choose(ed->OutputType, "single line");
  EXPECT_EQ(ModelParameters.OutputType, 3);
  EXPECT_TRUE(ed->RecXStartEdit->isEnabled());
  EXPECT_FALSE(ed->XZScaleEdit->isEnabled());
  // The source labels of a point source.
  Choose(ed->OutputType, "ConstantOffset");
  EXPECT_EQ(ed->SourceXLabel->text(), "source-rec.offset");
  EXPECT_EQ(ed->SourceZLabel->text(), "rec. increment");
  Choose(ed->OutputType, "CMP");
  EXPECT_EQ(ModelParameters.OutputType, 6);
  EXPECT_EQ(ed->SourceXLabel->text(), "CMP-position");
  EXPECT_EQ(ed->SourceZLabel->text(), "rec. increment");
  // A plane wave has no CMP: back to a single line.
  Choose(ed->SourceType, "plane wave");
  EXPECT_EQ(ModelParameters.SourceType, 1);
  EXPECT_EQ(ed->OutputType->currentText(), "single line");
  EXPECT_EQ(ModelParameters.OutputType, 3);
  EXPECT_EQ(ed->SourceXLabel->text(), "source x:");
  EXPECT_EQ(ed->SourceZLabel->text(), "source z:");
  EXPECT_FALSE(ed->SourceXEdit->isEnabled());
  EXPECT_TRUE(ed->SourcezEdit->isEnabled());
  // The seismic boundary list; its free-surface entry takes the check away.
  Choose(ed->BoundaryConditions, "free surface/borders");
  EXPECT_EQ(ModelParameters.BoundaryCondition, 4);
  EXPECT_FALSE(ed->FreeSurfaceCheck->isEnabled());
  Choose(ed->BoundaryConditions, "absorbing-bound. A1");
  EXPECT_TRUE(ed->FreeSurfaceCheck->isEnabled());
  // Electromagnetic, then acoustic: excitation panels and frequency unit.
  Choose(form->WaveTypeBox, "electromagnetic");
  EXPECT_TRUE(ed->EMRExcitation->isVisible());
  EXPECT_FALSE(ed->SeismicExcitation->isVisible());
  EXPECT_EQ(ed->NomFrequencyLabel->text(), "frequency[MHZ]");
  EXPECT_EQ(ed->BoundaryConditions->itemText(1), "lin.absorbing-range");
  QTest::mouseClick(ed->ExcitationInput[2], Qt::LeftButton);
  EXPECT_EQ(ModelParameters.Excitation[2], 1);
  Choose(form->WaveTypeBox, "acoustic");
  EXPECT_FALSE(ed->EMRExcitation->isVisible());
  EXPECT_TRUE(ed->SeismicExcitation->isVisible());
  EXPECT_FALSE(ed->SeismicSourceGroup->isVisible());
  EXPECT_EQ(ed->NomFrequencyLabel->text(), "frequency[HZ]");
  EXPECT_EQ(ed->NomFrequencyEdit->toolTip(), "enter the main frequency in HZ");
  EXPECT_EQ(M().WaveCode, 11);
  // "s-source" is stored as the flags (0, 1) and shown again after a reload.
  Choose(form->WaveTypeBox, "seismic(elastic)");
  ASSERT_TRUE(ed->SeismicSourceGroup->isVisible());
  QTest::mouseClick(ed->SeismicSource->button(1), Qt::LeftButton);
  EXPECT_EQ(ModelParameters.Excitation[0], 0);
  EXPECT_EQ(ModelParameters.Excitation[1], 1);
  SetEdit(form->FileNameEdit, "ssource");
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  ModelParameters = TFDParameterRecord{};
  form->ShowParametersInPanel();
  EXPECT_TRUE(ed->SeismicSource->button(0)->isChecked());
  Load(env.File("proj/model/ssource.MOD"));
  EXPECT_TRUE(ed->SeismicSource->button(1)->isChecked());
  EXPECT_EQ(ModelParameters.Excitation[1], 1);
  EXPECT_EQ(ed->DeltaXEdit->text(), "0.25");
  // A word in an edit ends the take-over with the conversion error.
  SetEdit(ed->TMaxEdit, "long");
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "'long' is not a valid floating point value");
}

TEST_F(ModelEditingWindowTest, TheFDListsAreReadByTheirTexts) {
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  // The acoustic boundary list repeats "absorbing-bound. REY." on entries 1
  // to 3; whichever is chosen, the record keeps the code of the last, and
  // the panel shows the entry again.
  Choose(form->WaveTypeBox, "acoustic");
  Choose(ed->BoundaryConditions, "absorbing-bound. REY.");
  EXPECT_EQ(ed->BoundaryConditions->currentIndex(), 1);
  EXPECT_EQ(ModelParameters.BoundaryCondition, 3);
  form->ShowParametersInPanel();
  EXPECT_EQ(ed->BoundaryConditions->currentText(), "absorbing-bound. REY.");
  // The elastic source list has an empty third place: it is no choice.
  Choose(form->WaveTypeBox, "seismic(elastic)");
  Choose(ed->SourceType, "plane wave");
  EXPECT_EQ(ModelParameters.SourceType, 1);
  QTest::keyClick(ed->SourceType, Qt::Key_Down);
  EXPECT_EQ(ModelParameters.SourceType, 0);
  EXPECT_EQ(ed->SourceType->currentText(), "point source");
  // The shear wave shows its velocity; the other waves their first
  // parameter. A new wave takes the raster of the shown range.
  SetEdit(ed->DeltaXEdit, "0.5");
  Choose(form->WaveTypeBox, "sh-seismic");
  EXPECT_EQ(Modelling.SelectedParameter, 1);
  EXPECT_EQ(ModelParameters.WaveCode, 12);
  EXPECT_EQ(ModelParameters.Nx, platform::Round32((ModelImage.ZoomXMax - ModelImage.ZoomXMin) / 0.5f));
  EXPECT_EQ(ModelParameters.Nz, platform::Round32((ModelImage.ZoomZMax - ModelImage.ZoomZMin) / 0.5f));
  EXPECT_EQ(ModelParameters.DeltaZ, 0.5f);
  Choose(form->WaveTypeBox, "electromagnetic");
  EXPECT_EQ(Modelling.SelectedParameter, 0);
  // Boundary code 10 of an older record shows the first absorbing range.
  ModelParameters.BoundaryCondition = 10;
  form->ShowParametersInPanel();
  EXPECT_EQ(ed->BoundaryConditions->currentText(), "lin.absorbing-range");
  // A radar-velocity model is shown as electromagnetic and keeps its code
  // until the list is changed.
  M().WaveCode = 5;
  form->ShowParametersInPanel();
  EXPECT_EQ(form->WaveTypeBox->currentText(), "electromagnetic");
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  EXPECT_EQ(M().WaveCode, 5);
}

// "background" keeps the rasters of a run (a background run may still read
// them) and shows the panel again without losing what was typed.
TEST_F(ModelEditingWindowTest, TheBackgroundBoxShowsThePanelAgain) {
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  auto* background = form->findChild<QCheckBox*>("BackgroundProcess");
  auto* del = form->findChild<QCheckBox*>("DeleteFDRasterFiles");
  ASSERT_TRUE(background && del);
  SetEdit(ed->DeltaTEdit, "0.0125");
  QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(6, background->height() / 2));
  ASSERT_TRUE(background->isChecked());
  EXPECT_FALSE(del->isEnabled());
  EXPECT_EQ(ModelParameters.DeltaT, 0.0125f);
  EXPECT_EQ(ed->DeltaTEdit->text(), "0.0125");
  QTest::mouseClick(background, Qt::LeftButton, {}, QPoint(6, background->height() / 2));
  EXPECT_TRUE(del->isEnabled());
}

TEST_F(ModelEditingWindowTest, AsciiModelFilesAndTheCsvTable) {
  // Written and read back through the menus.
  Pt(M().Layers[2], 2).Par[1] = 1234.567f;
  Pt(M().Layers[2], 2).Grad[0] = 0.125f;
  const std::vector<TModelLayerRecord> before(M().Layers + 1, M().Layers + 4);
  Dialogs::QueueInput(std::string("../out"));
  ed->exporttoASCII1->trigger();
  // The typed name is kept to one component of the ASCII folder.
  EXPECT_FALSE(platform::FileExists(env.File("proj/out.MOD")));
  std::string written;
  for (const auto& e : std::filesystem::directory_iterator(env.File("proj/ASCII")))
    written = e.path().string();
  ASSERT_FALSE(written.empty());
  for (int l = 1; l <= 3; ++l) ClearModelLayer(M().Layers[l]);
  Dialogs::QueueModal("AsciiModelOpenDialog", [this, written] {
    form->DialogFile = written;
    return static_cast<int>(platform::mrOk);
  });
  ed->loadfromASCII1->trigger();
  for (int l = 1; l <= 3; ++l) {
    ASSERT_EQ(M().Layers[l].Count, before[static_cast<std::size_t>(l - 1)].Count) << l;
    for (int i = 1; i <= M().Layers[l].Count; ++i)
      for (int k = 0; k < 10; ++k) {
        const float want = PointValue(Pt(before[static_cast<std::size_t>(l - 1)], i), k);
        EXPECT_NEAR(PointValue(Pt(M().Layers[l], i), k), want, std::fabs(want) * 1e-6f);
      }
  }
  EXPECT_EQ(form->XMaxEdit->text(), "200");
  // The CSV table of the boundaries over the model.
  SetEdit(form->FileNameEdit, "tab");
  Modelling.ActualLayer = 2;
  Settings.PickPlaces = 8, Settings.PickDecimalPlaces = 1;
  Dialogs::QueueInput(std::string("50"));
  ed->ExportModelTotabella->trigger();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(env.File("proj/ASCII/TAB.CSV"), lines) ||
              platform::ReadTextLines(env.File("proj/ASCII/tab.CSV"), lines));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "position ,depth surface,velocity layer 1,depth layer 1,velocity layer 2");
  EXPECT_EQ(lines[2], "    50.0,     0.0,  1000.0,    42.5,  2000.0");
  // An increment of 0 writes nothing.
  Dialogs::QueueInput(std::string("0"));
  SetEdit(form->FileNameEdit, "zero");
  ed->ExportModelTotabella->trigger();
  EXPECT_FALSE(platform::FileExists(env.File("proj/ASCII/zero.CSV")));
  // A file that cannot be read.
  Modelling.ModelFileName = env.File("proj/ASCII/missing.MOD");
  ed->loadfromASCII1Click(Windows.DataAnalysis);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning ASCII-model file " + env.File("proj/ASCII/missing.MOD"));
  EXPECT_EQ(M().Layers[2].Count, 3);
}

TEST_F(ModelEditingWindowTest, ALayerShowOfThe2DWindowOpensAsAsciiModel) {
  // A layer show of two boundaries picked at positions 0..9.
  const std::string show = env.File("proj/LS.LAY");
  {
    std::ofstream out(show, std::ios::binary);
    TLayerShowFileHeader h{};
    h.LayerCount = 100;
    h.FormatFlag = 1;
    h.Increment = 1;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int k = 0; k < 10; ++k) {
      TLayerShowRecord r{};
      r.Position = static_cast<float>(k);
      r.Items[0] = {10, 1, 0.1f, 0, {}};
      r.Items[1] = {20, 2, 0.2f, 0, {}};
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
  }
  std::string name = "SHOW";
  ExportLayersToModelFile(show, name, false, false, 7.5);
  Modelling.ModelFileName = name;
  ed->loadfromASCII1Click(Windows.DataAnalysis);
  for (int l = 1; l <= 4; ++l) EXPECT_EQ(M().Layers[l].Count, 10) << l;
  EXPECT_EQ(M().Layers[5].Count, 0);
  EXPECT_NEAR(Pt(M().Layers[4], 1).Z, 7.5, 1e-5);
  EXPECT_NEAR(Pt(M().Layers[3], 10).X, 9, 1e-5);
  // The boundaries are drawn: layer 1 red, the others black.
  EXPECT_TRUE(ColourNear(5, Pt(M().Layers[1], 5).Z, clRed));
  EXPECT_TRUE(ColourNear(5, 7.5f, clBlack));
}

TEST_F(ModelEditingWindowTest, OneDModelsIntoTheLayerModelAndBack) {
  // The three-layer model as a row of five 1D files, rebuilt from them; a
  // seismic profile's times (radar times would turn velocities into
  // permittivities).
  Header.TimeDimension = "ms";
  SetEdit(form->FileNameEdit, "three");
  Dialogs::QueueInput(std::string("5"));
  ed->createseveral1Dmodels1->trigger();
  std::vector<std::string> files;
  for (int k = 1; k <= 5; ++k) {
    files.push_back(env.File("proj/ROHDATA/three_00" + std::to_string(k) + ".VEL"));
    ASSERT_TRUE(platform::FileExists(files.back())) << files.back();
  }
  const auto depthAt = [](int l, double x) { return l == 1 ? 0.0 : l == 2 ? 40 + 0.05 * x : 70 + 0.05 * x; };
  Dialogs::QueueModal("Open1DModels", [this, files] {
    ed->OneDModelFiles = files;
    return static_cast<int>(platform::mrOk);
  });
  ed->load1Dmodels1->trigger();
  EXPECT_TRUE(ed->show1Dmodels1->isChecked());
  ed->create2Dmodelfrom1Dmodels1->trigger();
  for (int l = 1; l <= 3; ++l) {
    ASSERT_EQ(M().Layers[l].Count, 5) << l;
    for (int k = 1; k <= 5; ++k) {
      const TModelPointRecord& p = Pt(M().Layers[l], k);
      EXPECT_NEAR(p.X, 50.0 * (k - 1), 1e-4);
      EXPECT_NEAR(p.Z, depthAt(l, p.X), 1e-3) << l << " " << k;
      EXPECT_NEAR(p.Par[0], 1000.0 * l, 1e-3);
    }
  }
  EXPECT_EQ(M().Layers[4].Count, 0);
  // Files of different counts: only the layers all of them have.
  {
    TVelocityNodes d{}, v{};
    d[2] = d[3] = 10, d[4] = 20;
    v[1] = v[2] = 1000, v[3] = v[4] = 2000;
    std::int32_t count = 3;
    ASSERT_TRUE(WriteVelocityFile1D(env.File("proj/ROHDATA/short.VEL"), "", v, d, "METER", count, 10, 0, false));
  }
  Dialogs::QueueModal("Open1DModels", [this, files] {
    ed->OneDModelFiles = {files[0], env.File("proj/ROHDATA/short.VEL")};
    return static_cast<int>(platform::mrOk);
  });
  ed->load1Dmodels1->trigger();
  ed->create2Dmodelfrom1Dmodels1->trigger();
  EXPECT_EQ(Dialogs::LastText(),
            "number of layers for the individual 1D-models is different - only 2 layers are combined");
  EXPECT_EQ(M().Layers[2].Count, 2);
  EXPECT_EQ(M().Layers[3].Count, 0);
  EXPECT_NEAR(Pt(M().Layers[2], 2).Z, 10, 1e-4);
  Header.TimeDimension = "ns";
}

TEST_F(ModelEditingWindowTest, CombineSortFlipAndTheUndistortedWindow) {
  // "3,1": the combined layer is number 2 afterwards (the redraw sorts its
  // points by x).
  SetLayer(1, {{50, 0}, {150, 0}});
  Dialogs::QueueInput(std::string("3,1"));
  QTest::mouseClick(ed->CombineLayers, Qt::LeftButton);
  EXPECT_EQ(Used(), 2);
  EXPECT_EQ(Zs(1), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(Zs(2), (std::vector<float>{70, 0, 75, 0, 80}));
  // A target outside the layers changes nothing.
  Dialogs::QueueInput(std::string("0,2"));
  QTest::mouseClick(ed->CombineLayers, Qt::LeftButton);
  EXPECT_EQ(Used(), 2);
  // sort->depths puts the shallower layer first.
  SetLayer(2, {{0, 20}, {200, 20}});
  SetLayer(3, {{0, 10}, {200, 10}});
  QTest::mouseClick(ed->SoftAfterDepthsButton, Qt::LeftButton);
  EXPECT_EQ(Zs(2), (std::vector<float>{10, 10}));
  EXPECT_EQ(Zs(3), (std::vector<float>{20, 20}));
  // Flipping twice restores every x.
  SetLayer(3, {{20, 90}, {150, 95}});
  ed->flipmodel1->trigger();
  EXPECT_EQ(Pt(M().Layers[3], 1).X, 50);
  EXPECT_EQ(Pt(M().Layers[3], 2).X, 180);
  ed->flipmodel1->trigger();
  EXPECT_EQ(Pt(M().Layers[3], 1).X, 20);
  EXPECT_EQ(Pt(M().Layers[3], 2).X, 150);
  // The edit group's labels.
  Mode(4, 7);
  EXPECT_EQ(ed->AmountLabel->text(), "order");
  EXPECT_EQ(ed->AmountEdit->text(), "8");
  EXPECT_EQ(ed->RandomizeXSizeEdit->text(), "100");
  Mode(4, 6);
  EXPECT_EQ(ed->AmountLabel->text(), "zsize");
  Mode(4, 3);
  EXPECT_FALSE(ed->RandomizeXSizeEdit->isEnabled());
  // "1:1": afterwards both scales agree; then it changes nothing.
  QTest::mouseClick(ed->DistortionFree, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_NEAR(ModelImage.XPerPixel / ModelImage.ZPerPixel, 1, 0.02);
  ModelImage.ZPerPixel = ModelImage.XPerPixel;
  const QSize size = form->size();
  QTest::mouseClick(ed->DistortionFree, Qt::LeftButton);
  EXPECT_EQ(form->size(), size);
  // "Resize based on free of distortion" with a depth range of 1e30 over the
  // width (or its negative): the spare height is computed without wrapping
  // and there is nothing to take away.
  for (float zMax : {1e30f, -1e30f}) {
    const float saved = ModelImage.ModelZMax;
    ModelImage.ModelZMax = zMax;
    ed->Resizebasedonfreeofdistrotion1->trigger();
    EXPECT_EQ(form->size(), size) << zMax;
    ModelImage.ModelZMax = saved;
  }
}

// "v-line" and its menu twin "&velocity adaptation": the item toggles the
// button, the button sets the item's check; both always agree.
TEST_F(ModellingWindowTest, TheVelocityLineButtonAndItsMenuItemAgree) {
  QToolButton* button = form->Line2PointsAdaptation;
  QAction* item = form->velocityadaptation1;
  ASSERT_TRUE(button && item);
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(item->isChecked());
  struct TStep {
    bool FromMenu;
    bool Down;
  };
  for (const TStep& step : {TStep{false, true}, TStep{true, false}, TStep{true, true}, TStep{false, false}}) {
    SCOPED_TRACE(step.FromMenu);
    if (step.FromMenu) item->trigger();
    else QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->isChecked(), step.Down);
    EXPECT_EQ(item->isChecked(), step.Down);
  }
}

// The tool rows above the image show every control whole from the window's
// opening width (1100) up: a control is never narrower than its caption
// needs, stays inside the window left of the read-out list and overlaps no
// other. The speed buttons and the layer tools stand in two rows at every
// width, so that the image keeps its height whatever the width.
TEST_F(ModellingWindowTest, TheToolRowsShowEveryCaptionWhole) {
  auto* panel4 = form->findChild<QWidget*>("Panel4");
  ASSERT_NE(panel4, nullptr);
  for (const char* name : {"ProjectDirSpeedButton", "CopyToClipboardButton", "ResetPlotButton", "ManualZoomButton",
                           "LoadButton", "SaveButton", "PrintButton", "ResetButton", "TomographyButton", "FDButton",
                           "RayButton", "LayerNumberEdit", "NewLayer", "CombineLayers", "Line2PointsAdaptation",
                           "DistortionFree", "LayerTypeBox"}) {
    QWidget* w = form->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->parentWidget(), panel4) << name;
  }
  int imageHeight = -1;
  for (const int width : {1100, 1280, 1600}) {
    SCOPED_TRACE(width);
    form->resize(width, 760);
    QApplication::processEvents();
    ASSERT_EQ(form->width(), width);
    const int listLeft = form->ShowCoordinates->mapTo(form, QPoint(0, 0)).x();
    std::vector<QRect> placed;
    std::vector<int> rows; // vertical centres of Panel4's rows
    for (const char* panelName : {"Panel3", "Panel4", "Panel7"}) {
      auto* panel = form->findChild<QWidget*>(panelName);
      ASSERT_NE(panel, nullptr);
      for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisibleTo(form)) continue;
        SCOPED_TRACE(w->objectName().toStdString() + " " + panelName);
        const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
        // An edit holds typed numbers, not a caption: narrower than its hint
        // is its own choice.
        const bool edit = qobject_cast<QLineEdit*>(w) != nullptr;
        EXPECT_GE(w->width(), edit ? w->minimumSizeHint().width() : w->sizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        EXPECT_LE(r.right(), listLeft);
        EXPECT_GE(r.left(), 0);
        for (const QRect& other : placed) EXPECT_FALSE(r.intersects(other)) << r.x() << "," << r.y();
        placed.push_back(r);
        const int centre = r.center().y();
        if (panel == panel4 &&
            std::none_of(rows.begin(), rows.end(), [centre](int c) { return std::abs(c - centre) <= 3; }))
          rows.push_back(centre);
      }
    }
    EXPECT_EQ(rows.size(), 2u);
    // The image starts below all rows and is as high at every width.
    int bottom = 0;
    for (const QRect& r : placed) bottom = std::max(bottom, r.bottom());
    EXPECT_GT(form->Image1View->mapTo(form, QPoint(0, 0)).y(), bottom);
    if (imageHeight < 0) imageHeight = form->Image1View->height();
    EXPECT_EQ(form->Image1View->height(), imageHeight);
  }
}

// "1:1" on a model that makes the window much narrower (200 x 160 at
// 1100 x 760: some 450 pixels less) leaves both scales equal, measured on
// the image's own size: the image keeps its height while the window
// narrows.
TEST_F(ModellingWindowTest, OneToOneNarrowsTheWindowWithEqualScales) {
  auto m = NewModelRecord();
  m->XMax = 200, m->ZMax = 160, m->WaveCode = 10;
  for (int i = 1; i <= 2; ++i) {
    Pt(m->Layers[1], i).X = 200.0f * (i - 1);
    Pt(m->Layers[1], i).Par[0] = 1000;
  }
  m->Layers[1].Count = 2;
  TFDParameterRecord fd;
  fd.DeltaX = 1;
  const std::string file = env.File("proj/model/deep.MOD");
  ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
  Load(file);
  QApplication::processEvents();
  ASSERT_GT(ModelImage.ZPerPixel, ModelImage.XPerPixel * 1.2f);
  const int width = form->width();
  QTest::mouseClick(form->findChild<QToolButton*>("DistortionFree"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_LT(form->width(), width - 350);
  // The scales from the image's own size: the model's extent over the
  // plot area between the axis margins.
  const QImage& bitmap = form->Image1.Picture().Picture();
  const double xPerPixel = 200.0 / (bitmap.width() - PlotSettings.AxisLabelWidth);
  const double zPerPixel = 160.0 / (bitmap.height() - PlotSettings.AxisLabelHeight);
  EXPECT_NEAR(xPerPixel / zPerPixel, 1, 0.01);
}

} // namespace

namespace {

// "&content" of the help menu opens the help book's first page (context
// 100); without that page nothing opens.
TEST_F(ModellingWindowTest, ContentOpensTheFirstPageOfTheHelpBook) {
  TModellingHelpCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  const std::string page = platform::HelpPagePath(Settings.ProgramDirectory, StartupState.HelpFileName, 100);
  form->content1->trigger();
  EXPECT_TRUE(catcher.Opened.isEmpty());
  std::filesystem::create_directories(std::filesystem::path(page).parent_path());
  std::ofstream(page) << "<html></html>";
  form->content1->trigger();
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(catcher.Opened.toLocalFile().toStdString(), page);
}

} // namespace

#include "ModellingFormTest.moc"

namespace {

// A model name beyond ASCII typed into the name edit: the model is saved
// under that name as typed (UTF-8 on disk), and opened again the edit shows
// the file's name as it is, not its bytes read as Windows-1252.
TEST_F(ModellingWindowTest, AModelNameBeyondAsciiIsSavedAndShownAsNamed) {
  Load(WriteModel("first.MOD"));
  const QString typed = QString::fromUtf8("Modell_\xC3\xA4\xC3\x9F");
  form->FileNameEdit->clear();
  widgettest::TypeKeys(form->FileNameEdit, typed);
  ASSERT_EQ(form->FileNameEdit->text(), typed);
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  const std::string saved = env.File("proj/model/Modell_\xC3\xA4\xC3\x9F.MOD");
  ASSERT_TRUE(platform::FileExists(saved)) << Dialogs::LastText();
  EXPECT_EQ(form->FileNameEdit->text(), typed);
  Load(WriteModel("other.MOD"));
  Load(saved);
  EXPECT_EQ(form->FileNameEdit->text(), QString::fromUtf8("MODELL_\xC3\xA4\xC3\x9F"));
}

} // namespace

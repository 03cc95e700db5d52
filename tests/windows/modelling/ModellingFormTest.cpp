#include "windows/modelling/ModellingForm.h"

#include "model/ModelParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/DiskSpace.h"
#include "support/ShellTestSupport.h"
#include "windows/modelling/ModelTableForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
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

#include <array>
#include <fstream>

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
  EXPECT_EQ(Dialogs::LastText(), "error during assigning model datafile " + env.File("proj/model/text.mod"));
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
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->TopographyBox, Qt::LeftButton);
  EXPECT_FALSE(form->TopographyBox->isChecked());
  EXPECT_EQ(M().Topography, 0);
  // The model reset asks; No keeps the model.
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->ResetButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "you want to reset the model - all actual model parameters will be lost - okay?");
  EXPECT_EQ(M().Layers[3].Count, 3);
  // Closing and opening again keeps the layers; the range edits show 0.
  ModelParameters.Nx = 9;
  form->exit1->trigger();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Windows.ModellingForm);
  EXPECT_FALSE(Windows.KorvexWin->ButtonModelling->isChecked());
  Open();
  EXPECT_EQ(M().Layers[3].Count, 3);
  EXPECT_EQ(form->XMaxEdit->text(), "0");
  EXPECT_EQ(ModelParameters.Nx, 0);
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

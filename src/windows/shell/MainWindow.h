// The main window `TKorvexWin` (instance `KorvexWin`, created first). Its
// layout follows the application title: the compact 2D edition
// ("Korvex2DLite", also "Korvex2DLite_" of a second instance) is a small host
// with only "&Exit" that opens the 2D data-analysis window modally; the
// crosshole layout ("Tamridon Velspane...") shows a start box to choose
// between crosshole and compact 2D work; any other title gives the full
// layout with its module menu, module buttons, project, font, printer, help
// and about entries. The window writes the settings file when it closes.
#pragma once
#include "model/StartupGlobals.h"
#include "platform/FontValue.h"
#include "shell/StartupState.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;
class TDIBPaintBox;
class TPalette;

enum class TMainWindowLayout { Compact, Crosshole, Full };

// Compact when the title starts with "Korvex2DLite", crosshole when it
// starts with "Tamridon Velspane", else full.
TMainWindowLayout LayoutFromTitle(const std::string& title);

// The import format a command-line file's upper-cased extension selects
// ("DZT" 1, "RD3" 8, "DT1" 5, "DT" 19, "HDR" 14, "SGY" 20, "SG2" 21), 0 for
// any other.
std::int32_t ImportFormatOfExtension(const std::string& upperExtension);

class TKorvexWin : public QMainWindow, public TModuleMenuHost {
  Q_OBJECT
public:
  explicit TKorvexWin(QWidget* parent = nullptr);
  ~TKorvexWin() override;

  // Layout from the title, then the start-up state, the settings file and
  // the module restrictions of the compact and crosshole layouts.
  void FormCreate();
  // Every activation; see the layouts above. Runs the 2D window or the
  // project dialog modally on the first activation of the full layout.
  void FormActivate();
  void FormResize();
  // Writes the settings file and ends the program.
  void FormClose();

  // Module menu items and buttons shown by the module flags.
  void ShowModuleMenuItems() override;

  // The application palette of the drawing windows, built into the
  // caller's reference and set into this window's drawing surface.
  void CreateAppPalette(std::unique_ptr<TPalette>& palette, std::int32_t code);

  // Handlers.
  void exit3Click();
  void ProjectDir1Click();
  void N2Ddataanalysis1Click();
  void CMPvelocityanalysis1Click();
  void N3Ddatainterpretation1Click();
  void modelling1Click();
  void traveltimeanalysis1Click();
  void N3DFixedArray1Click();
  void Scan3D1Click();
  void seismiccrossholetesting1Click();
  void TamridVelsp_2DLite_ChoiceClick(int item);
  void printer1Click();
  void info1Click();
  void Textfont1Click();
  void Numberfont1Click();
  void Symbolfont1Click();
  void ReportFont1Click();
  void globalsettings1Click();
  void About1Click();
  void Content1Click();

  // The 2D data-analysis window run modally (through the dialog facade).
  void ShowDataAnalysisModal();
  // The project-directory dialog created, run modally and freed.
  void RunProjectDirectoryDialog();

  QLabel* Image1 = nullptr;
  TDIBPaintBox* dpb = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QGroupBox* TamridVelsp_StartBox = nullptr;
  QButtonGroup* TamridVelsp_2DLite_Choice = nullptr;
  QGroupBox* KorvexwGroupBox = nullptr;
  QToolButton* Button2Ddataanalysis = nullptr;
  QToolButton* ButtonCMPVelAnalysis = nullptr;
  QToolButton* Button3Ddatainterpretation = nullptr;
  QToolButton* ButtonModelling = nullptr;
  QToolButton* ButtonTravelTimeAnalysis = nullptr;

  QMenu* Project1 = nullptr;
  QAction* ProjectDir1 = nullptr;
  QAction* exit1 = nullptr;
  QMenu* modules = nullptr;
  QAction* N2Ddataanalysis1 = nullptr;
  QAction* CMPvelocityanalysis1 = nullptr;
  QAction* N3Ddatainterpretation1 = nullptr;
  QAction* modelling1 = nullptr;
  QAction* traveltimeanalysis1 = nullptr;
  QAction* seismiccrossholetesting1 = nullptr;
  QAction* N3Dfixedarray1 = nullptr;
  QAction* Scan3D1 = nullptr;
  QMenu* global1 = nullptr;
  QAction* printer1 = nullptr;
  QAction* info1 = nullptr;
  QMenu* fonts1 = nullptr;
  QAction* Textfont1 = nullptr;
  QAction* Numberfont1 = nullptr;
  QAction* Symbolfont1 = nullptr;
  QAction* ReportFont1 = nullptr;
  QAction* globalsettings1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* About1 = nullptr;
  QAction* Content1 = nullptr;
  QAction* exit3 = nullptr;

  // The font the font dialog edits; tests set it from the modal handler of
  // "FontDialog1".
  platform::TFontValue FontDialog1Font;

protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void CreateControls();
  void CreateMenus();
  void CreateModuleBox();
  void CreateStartBox();
  void ConnectHandlers();
  void ApplyCompactLayout();
  void ApplyCrossholeLayout();
  void FirstActivationOfFullLayout();
  void ActivateCompactLayout();
  void UpdateChromeHeight();
  // Opens a module window: restored when minimised, its button pressed, shown.
  void ShowModuleWindow(QWidget* window, QToolButton* button);
  void EditFont(platform::TFontValue& font);

  bool activating_ = false;
  bool closed_ = false;
};

/*
 * Prints finished page pictures through a QPrinter and runs the dialogs that set up that same
 * QPrinter. An output runs StartOutput, then EmitPage for each page with first set for the opening
 * one, then FinishOutput or DiscardOutput; job_ exists only between start and end.
 * InstallSystemPrinter keeps one shared instance, which both dialogs edit, so a confirmed choice
 * of queue, file or paper holds for later outputs.
 */
#include "platform/widgets/SystemPrinter.h"

#include "platform/Dialogs.h"
#include "platform/QtValues.h"

#include <algorithm>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

namespace platform {

namespace {
// A PDF page is composed as one picture: 300 dpi keeps an A4 page near 35 MB
// (Qt's high resolution of 1200 dpi would need more than 500 MB).
constexpr int kPdfResolution = 300;
} // namespace

// The painter lives as long as the output, not the page, because begin and end on a QPrinter
// bracket the whole document.
struct TSystemPrinter::TJob {
  QPainter Painter;
};

TSystemPrinter::TSystemPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  // Without a print queue the pages can still go to a PDF file.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(kPdfResolution);
    printer_->setPageSize(QPageSize(QPageSize::A4));
  }
}

TSystemPrinter::~TSystemPrinter() {
  // Aborted here because the overrides and job_ of this class are still alive; in a base class
  // destructor virtual calls would no longer reach them.
  if (Printing()) Abort();
}

// Measures the page by turning the printer to portrait, reading its layout and turning it back, so
// a landscape setting neither swaps the numbers nor gets lost. Full and paint rectangles are in
// pixels at the printer's resolution: with margins of 100 pixels all round, HorzRes is
// PhysicalWidth less 200 and OffsetX is 100.
TPrinterCaps TSystemPrinter::PortraitCaps() const {
  QPrinter& p = *printer_;
  const QPageLayout::Orientation was = p.pageLayout().orientation();
  p.setPageOrientation(QPageLayout::Portrait);
  const int dpi = p.resolution();
  const QRect full = p.pageLayout().fullRectPixels(dpi);
  const QRect paint = p.pageLayout().paintRectPixels(dpi);
  p.setPageOrientation(was);
  TPrinterCaps c;
  c.DpiX = c.DpiY = dpi;
  c.PhysicalWidth = full.width();
  c.PhysicalHeight = full.height();
  c.HorzRes = paint.width();
  c.VertRes = paint.height();
  c.OffsetX = paint.left();
  c.OffsetY = paint.top();
  return c;
}

bool TSystemPrinter::StartOutput(const std::string& title) {
  // PDF output needs a file name, which only a confirmed print dialog sets. Refusing here leaves
  // job_ empty, so no page can be emitted.
  if (printer_->outputFormat() == QPrinter::PdfFormat && printer_->outputFileName().isEmpty()) {
    Fail("no PDF file chosen");
    return false;
  }
  printer_->setPageOrientation(Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer_->setDocName(AnsiToQString(title));
  job_ = std::make_unique<TJob>();
  return true;
}

bool TSystemPrinter::EmitPage(const QImage& page, const std::vector<TPageText>& texts, bool first) {
  if (!job_) return false;
  QPainter& p = job_->Painter;
  // Beginning the painter already opens page one; newPage is for the later pages only, or the
  // output would start with a blank sheet.
  if (first) {
    if (!p.begin(printer_.get())) return false;
  } else if (!printer_->newPage()) {
    return false;
  }
  // The painter's origin is the top left corner of the printable area.
  p.drawImage(QPoint(0, 0), page);
  for (const TPageText& t : texts) {
    // Each text has its own save and restore, so its shift and turn don't carry over to the next.
    // The shift comes before the turn, which makes the text rotate about its own (X, Y).
    const QFont f = PageTextFont(t.Font, t.PixelHeight);
    p.save();
    p.translate(t.X, t.Y);
    // Angle counts tenths of a degree counter-clockwise while QPainter turns clockwise, hence the
    // sign: 900 becomes rotate(-90) and the text runs upwards.
    if (t.Angle != 0) p.rotate(-t.Angle / 10.0);
    p.setFont(f);
    p.setPen(ToQColor(t.Font.Color));
    // drawText wants the baseline, but (X, Y) is the top of the text, so the ascent is added,
    // measured for the printer's resolution rather than the screen's.
    p.drawText(0, QFontMetrics(f, printer_.get()).ascent(), AnsiToQString(t.Text));
    p.restore();
  }
  return true;
}

bool TSystemPrinter::FinishOutput() {
  if (!job_) return false;
  // A job without pages never began its painter; that counts as success, whereas end() on an
  // inactive painter would return false.
  const bool ok = !job_->Painter.isActive() || job_->Painter.end();
  job_.reset();
  return ok && printer_->printerState() != QPrinter::Error;
}

void TSystemPrinter::DiscardOutput() {
  // The abort comes before end(), while the output is still open. A job whose painter never began
  // has nothing to abort and is just dropped.
  if (job_ && job_->Painter.isActive()) {
    printer_->abort();
    job_->Painter.end();
  }
  job_.reset();
}

namespace {
// Holds null until InstallSystemPrinter has run; SystemQPrinter passes that on as a null pointer
// and RunChoice answers it with mrCancel.
std::shared_ptr<TSystemPrinter>& System() {
  static std::shared_ptr<TSystemPrinter> printer;
  return printer;
}
QPrinter* SystemQPrinter() { return System() ? &System()->Printer() : nullptr; }
} // namespace

void InstallSystemPrinter() {
  System() = std::make_shared<TSystemPrinter>();
  SetCurrentPrinter(System());
}

namespace {

struct TPaper {
  const char* Name;
  QPageSize::PageSizeId Id;
};
// The row order is the order of PaperBox, and accept() uses the chosen row as an index into this
// table. A4 stands first because row 0 is the fallback.
constexpr TPaper kPapers[] = {{"A4", QPageSize::A4},         {"A3", QPageSize::A3},
                              {"A5", QPageSize::A5},         {"Letter", QPageSize::Letter},
                              {"Legal", QPageSize::Legal},   {"A2", QPageSize::A2},
                              {"A1", QPageSize::A1},         {"A0", QPageSize::A0}};

int RunChoice(QPrinter* printer, bool printing, const std::string& suggestedPdfFile = {}) {
  if (!printer) return static_cast<int>(mrCancel);
  TPrinterChoiceDialog dialog(*printer, printing, nullptr, suggestedPdfFile);
  return dialog.exec() == QDialog::Accepted ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
}

} // namespace

std::vector<std::string> PrinterChoices() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    names.push_back(QStringToAnsi(name));
  // Must stay the last entry: the dialog's constructor finds the PDF row as count() - 1.
  names.emplace_back(kPdfFilePrinter);
  return names;
}

TPdfFileDialogState& PdfFileDialog() {
  static TPdfFileDialogState state;
  return state;
}

TPrinterChoiceDialog::TPrinterChoiceDialog(QPrinter& printer, bool printing, QWidget* parent,
                                           std::string suggestedPdfFile)
    : QDialog(parent), printer_(printer), printing_(printing), suggestedPdfFile_(std::move(suggestedPdfFile)) {
  setObjectName(printing ? "PrintDialog" : "PrinterSetup");
  setWindowTitle(printing ? "print" : "printer set-up");
  auto* form = new QFormLayout(this);
  PrinterBox = new QComboBox(this);
  PrinterBox->setObjectName("PrinterBox");
  for (const std::string& name : PrinterChoices())
    PrinterBox->addItem(AnsiToQString(name));
  const bool pdf = printer.outputFormat() == QPrinter::PdfFormat;
  // With two queues the list has three rows and PDF is row 2. findText gives -1 for a printer that
  // is not in the list, and the first row is then selected.
  const int current = pdf ? PrinterBox->count() - 1 : PrinterBox->findText(printer.printerName());
  PrinterBox->setCurrentIndex(current >= 0 ? current : 0);
  form->addRow("printer", PrinterBox);
  PaperBox = new QComboBox(this);
  PaperBox->setObjectName("PaperBox");
  int paper = 0;
  for (const TPaper& p : kPapers) {
    // count() before addItem is the row this paper is about to get. A page size that is not in the
    // table leaves row 0 selected.
    if (printer.pageLayout().pageSize().id() == p.Id) paper = PaperBox->count();
    PaperBox->addItem(p.Name);
  }
  PaperBox->setCurrentIndex(paper);
  form->addRow("paper", PaperBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OkButton");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Writes the choice to the printer. For a print to PDF the file name is settled first, so
// returning without one leaves the printer's settings as they were.
void TPrinterChoiceDialog::accept() {
  const bool pdf = PrinterBox->currentText() == kPdfFilePrinter;
  if (pdf && printing_) {
    TPdfFileDialogState& d = PdfFileDialog();
    // What is printed, in its project; else the last file, else documents.
    QString start = PathToQString(suggestedPdfFile_);
    if (start.isEmpty()) start = printer_.outputFileName();
    if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    d.StartFile = QStringToPath(start);
    // Emptied so that a name from an earlier print can't pass for this one's answer; an mrOk that
    // brings no name is treated as no choice below.
    d.FileName.clear();
    const int chosen = Dialogs::RunModal("PdfFileDialog", [this, &d, start] {
      const QString name = QFileDialog::getSaveFileName(this, kPdfFilePrinter, start, "PDF file (*.pdf)");
      if (name.isEmpty()) return static_cast<int>(mrCancel);
      d.FileName = QStringToPath(name);
      return static_cast<int>(mrOk);
    });
    if (chosen != mrOk || d.FileName.empty()) return;
    QString name = PathToQString(d.FileName);
    // "plan" becomes "plan.pdf", while "PLAN.PDF" is kept as it is.
    if (!name.endsWith(".pdf", Qt::CaseInsensitive)) name += ".pdf";
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(kPdfResolution);
    printer_.setOutputFileName(name);
  } else if (pdf) {
    // The set-up only selects PDF output and asks for no file; StartOutput refuses to print while
    // the name is still empty.
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(kPdfResolution);
  } else {
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(PrinterBox->currentText());
  }
  // currentIndex() is -1 without a selection, which as a size_t would index far outside the table.
  const int paper = std::max(0, PaperBox->currentIndex());
  printer_.setPageSize(QPageSize(kPapers[static_cast<std::size_t>(paper)].Id));
  QDialog::accept();
}

bool ShowPrinterSetupDialog() {
  return Dialogs::RunModal("PrinterSetup", [] { return RunChoice(SystemQPrinter(), false); }) == mrOk;
}

bool ShowPrintDialog(const std::string& suggestedPdfFile) {
  // Set before the dialog runs, so the suggestion can be read even when the facade answers without
  // showing it; accept() later overwrites it with the resolved start.
  PdfFileDialog().StartFile = suggestedPdfFile;
  return Dialogs::RunModal("PrintDialog", [&suggestedPdfFile] {
           return RunChoice(SystemQPrinter(), true, suggestedPdfFile);
         }) == mrOk;
}

} // namespace platform

/*
 * Saves the shown cut as a PNG picture. ExportActualCutToPng copies the picture off the canvas,
 * sets the freshly drawn colour bar beside it when that is wanted, and writes the result under the
 * name CutPngFileName makes from the volume file and the caption. An empty return stands for a
 * missing image as well as for a failed write, and only the latter shows a message.
 */
#include "volume3d/CutPngExport.h"

#include "datafile/ProjectTree.h"
#include "graphics/Canvas.h"
#include "graphics/TraceDrawing.h"
#include "platform/Dialogs.h"
#include "platform/ImageFiles.h"

#include <QPainter>

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string CutPngFileName(const TCutPngExport& e) {
  std::string base = std::filesystem::path(e.Volume3DFileName).stem().string();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::string cut = e.ActualCutName;
  std::replace_if(cut.begin(), cut.end(), [](char c) { return c == ',' || c == '.' || c == '/' || c == ':'; }, '_');
  return ProjectSubdirectory(e.ProjectDirectory, "ASCII") + "/" + base + "_" + cut + ".png";
}

std::string ExportActualCutToPng(const TCutPngExport& e) {
  if (e.Image == nullptr) return "";
  QImage picture = e.Image->Canvas().Picture().convertToFormat(QImage::Format_RGB32);
  if (e.ShowColorBars && e.ColorBarImage != nullptr) {
    TImage& bar = *e.ColorBarImage;
    DrawColorBar(bar.Canvas(), clWhite, 0, 0, bar.Width(), bar.Height(), "AMPLITUDE");
    const QImage& barPicture = bar.Canvas().Picture();
    // A cut 600 wide and a bar 60 wide give 680 columns, with the gap in white.
    QImage wide(picture.width() + bar.Width() + 20, picture.height(), QImage::Format_RGB32);
    wide.fill(Qt::white);
    QPainter p(&wide);
    p.drawImage(0, 0, picture);
    p.drawImage(wide.width() - bar.Width(), (picture.height() - bar.Height()) / 2, barPicture);
    p.end();
    picture = wide;
  }
  const std::string file = CutPngFileName(e);
  if (!platform::SaveImageFile(picture, file, platform::TImageFileFormat::Png)) {
    platform::ShowError("error during writing image file " + file);
    return "";
  }
  return file;
}

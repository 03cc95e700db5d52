/*
 * Turns a picture into traces, one per pixel column, for the import engine. The header phase loads
 * the whole image into the global BitmapImport and sets the sample count; each trace call then
 * takes one column from memory and counts it. That phase has to come first, since the end of the
 * input is judged by comparing ColumnsRead with the image width.
 */
#include "exchange/BitmapImportReader.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportTraceDecoding.h"
#include "exchange/ImportReaderState.h"
#include "platform/Dialogs.h"

#include <algorithm>

void ReadBitmapImportHeader(const std::string& inputFileName, bool& failed) {
  failed = false;
  TBitmapImportState& s = BitmapImport;
  // Drops the previous picture and sets ColumnsRead back to 0, without which a second import could
  // end at once.
  s = TBitmapImportState{};
  std::string reason;
  if (!platform::LoadRgbImage(inputFileName, kMaxSamples, s.Image, reason)) {
    platform::ShowError("error during assigning import file " + inputFileName + " - " + reason);
    failed = true;
    return;
  }
  Header.SamplesPerTrace = s.Image.Height;
  ConversionRun.SampleCount = s.Image.Height;
}

void ReadBitmapTrace() {
  TBitmapImportState& s = BitmapImport;
  const TConversionRun& run = ConversionRun;
  const int column = run.TraceCounter - 1;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.end(), 0.0f);
  const int rows = std::min(Header.SamplesPerTrace, s.Image.Height);
  // A column outside the picture skips the loop and leaves a trace of zeros.
  for (int row = 0; row < rows && column >= 0 && column < s.Image.Width; ++row) {
    const std::uint32_t rgb = s.Image.At(column, row);
    // The pixel 0xFF8000 gives 255 + 128 + 0 = 383, and a third of it is about 127.67; dividing by
    // 3.0 keeps the fraction.
    const double sum = (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF);
    TraceIo.TraceSamples[static_cast<std::size_t>(row + 1)] =
        static_cast<float>(sum / 3.0 * Header.InputScaling);
  }
  ResetReaderTraceHeader(run.TraceIndex);
  ++s.ColumnsRead;
}

void RegisterBitmapImportReader() {
  TImportFormatReader reader;
  // The header phase loads the file itself.
  reader.EngineOpensInput = false;
  reader.ReadHeader = ReadBitmapImportHeader;
  reader.ReadTrace = [] {
    if (BitmapImport.ColumnsRead >= BitmapImport.Image.Width) return TImportTraceResult::End;
    ReadBitmapTrace();
    return TImportTraceResult::Read;
  };
  reader.AtEnd = [] { return BitmapImport.ColumnsRead >= BitmapImport.Image.Width; };
  RegisterImportFormatReader(50, std::move(reader));
}

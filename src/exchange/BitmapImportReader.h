// The import format "BITMAP" (code 50): a scanned section picture becomes a
// profile of one trace per picture column, a sample per row from the top,
// the sample the mean of the pixel's red, green and blue times the input
// scaling. The time increment is the dialog's.
#pragma once
#include "platform/ImageInput.h"

#include <cstdint>
#include <string>

struct TBitmapImportState {
  platform::TRgbImage Image;
  std::int32_t ColumnsRead = 0;
};
inline TBitmapImportState BitmapImport;

// The header phase: the picture of the chosen file, its height (at most
// 65000) as the samples per trace. failed (message shown) when the file is
// no readable picture.
void ReadBitmapImportHeader(const std::string& inputFileName, bool& failed);

// The picture column of trace ConversionRun.TraceCounter into TraceSamples
// and the trace header.
void ReadBitmapTrace();

void RegisterBitmapImportReader();

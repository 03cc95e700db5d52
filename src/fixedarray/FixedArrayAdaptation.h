// Velocity adaptation and core data in the fixed-array viewer: the stored
// adaptation items and the curve being fitted drawn over the current line
// (window 10) and the next line (window 11), the relative step of the
// active parameter, the cores of the core table drawn over the lines with
// the hit test that picks a core layer, and the core-based velocity files
// named after the current line. The parameters, items and the core table
// are the ones the 2D window shares; items of window 10 are stored as item
// window 1, those of window 11 as item window 2.
#pragma once
#include "fixedarray/FixedArrayDisplay.h"

#include <cstdint>
#include <string>

// The image of window w (11: the next line, any other: the current line)
// and its clean copy.
TImage& FixedArrayLineImage(TFixedArrayImages& images, int w);
TImage& FixedArrayLineWork(TFixedArrayImages& images, int w);

// The stored items: item window 1 into window 10, item window 2 into
// window 11 when secondToo. With intoWork the clean copies take them too.
void PlotFixedArrayAdaptationItems(TFixedArrayImages& images, bool secondToo, bool intoWork);

// The curve of the current parameters and kind with its apex (or end) at
// distance x and time t into window w's image.
void PlotFixedArrayAdaptationCurve(TFixedArrayImages& images, int w, float x, float t);

// The edit texts (AdaptationMode.EditTexts) into the parameters: the
// velocity keeps its value for an empty text, a lone "-", "." or ",";
// any text that is no number leaves its parameter as it was. Never throws.
void ReadFixedArrayAdaptationTexts();

// The cores into window w's image (10 or 11) with the top margin given;
// with hitTest the core and layer under pixel (x, y) go to
// AdaptationMode.HitCoreIndex (core) and HitCoreLayer (layer), 0 when none.
void DrawFixedArrayCores(TFixedArrayImages& images, int w, bool timeAxis, std::int32_t topMargin, bool hitTest = false,
                         int x = 0, int y = 0);

// The velocity of the chosen core layer; nullptr while none is chosen.
float* FixedArrayHitCoreVelocity();

// The name the core-based files take: the current line's data file
// (window 10) in upper case without folder and extension.
std::string FixedArrayCoreFilesBaseName();

// Before a save in core mode: the cores become items, and the settings say
// which of the core file, the VLA file and the 1D files with the 2D model
// list are written (named after the current line).
void SaveFixedArrayCoreFiles();

// Pictures saved as image files in the formats the image save dialog offers.
// JPEG, TIFF, PNG and the Windows bitmap go through Qt's writers; PCX, GIF
// and the OS/2 bitmap, which Qt does not write, through small writers of our
// own (24-bit PCX in three run-length planes, GIF with a 6x7x6 colour cube
// and LZW codes, the OS/2 1.x bitmap with its 12-byte core header). A file
// is replaced only when it was written whole.
#pragma once
#include <QImage>

#include <string>

namespace platform {

enum class TImageFileFormat { Jpeg, Gif, Tiff, Pcx, Png, Bmp, Os2Bmp };

// The filter of the image save dialog, its items in this enum's order.
inline constexpr const char* kImageSaveFilter =
    "JPEG Bitmap (JPG)|*.jpg|CompuServe Bitmap (GIF)|*.gif|TIFF Bitmap (TIF)|*.tif|PaintBrush (PCX)|*.pcx|"
    "Portable Network Graphics (PNG)|*.png|Windows Bitmap (BMP)|*.bmp|OS/2 Bitmap (BMP)|*.bmp";

// The format of a file name's extension; a ".bmp" is the OS/2 form only when
// the OS/2 item of the filter (index 7, from 1) was chosen. Unknown
// extensions give the filter item's format.
TImageFileFormat ImageFileFormatFor(const std::string& fileName, int filterIndex);

// The bytes of the picture in the format; empty when it could not be encoded.
std::string EncodeImage(const QImage& image, TImageFileFormat format);
// False when nothing or not all of it could be written.
bool SaveImageFile(const QImage& image, const std::string& fileName, TImageFileFormat format);

} // namespace platform

#pragma once
// The dialog's font at a scale: the design's "MS Sans Serif" at 8 points.
// That face is a bitmap font with a few sizes only, which the font mapper
// lists (Wine's end at 20-pixel cells, twelve points at 96 dpi); where none
// of them is the design's in proportion to the scale, the text is set in
// "MS Shell Dlg", the dialog face that Windows maps to Microsoft Sans Serif,
// the scalable form of MS Sans Serif.

#include "launcher/FormDesign.h"

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace dialog_font {

inline HFONT CreateFace(const std::wstring& face, UINT dpi) {
  return ::CreateFontW(-::MulDiv(design::FontPoints, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// The design's cell height, in pixels at 96 dpi.
inline constexpr int DesignedCellHeight = 13;

// Whether a bitmap face whose sizes have these cell heights can be had in
// proportion at dpi: one of them is the design's cell at that scale, or a
// pixel less. (Asked for any other height, GDI would draw the face enlarged
// by a whole multiple, pixel-doubled at 200 %, or not in proportion.)
inline bool HasSizeFor(const std::vector<int>& cellHeights, UINT dpi) {
  const int wanted = ::MulDiv(DesignedCellHeight, static_cast<int>(dpi), 96);
  return std::any_of(cellHeights.begin(), cellHeights.end(),
                     [wanted](int height) { return height == wanted || height == wanted - 1; });
}

inline int CALLBACK CollectBitmapSize(const LOGFONTW*, const TEXTMETRICW* metrics, DWORD type, LPARAM found) {
  if ((type & RASTER_FONTTYPE) != 0)
    reinterpret_cast<std::vector<int>*>(found)->push_back(static_cast<int>(metrics->tmHeight));
  return 1;
}

// The cell heights of the sizes that the font mapper has of a bitmap face on
// the screen; none for a face it does not have or that is scalable.
inline std::vector<int> BitmapSizes(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  std::vector<int> heights;
  const HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &wanted, &CollectBitmapSize, reinterpret_cast<LPARAM>(&heights), 0);
  ::ReleaseDC(nullptr, screen);
  return heights;
}

// The font for dpi dots per inch; the caller deletes it.
inline HFONT Create(UINT dpi) {
  const std::wstring designed(design::FontName.begin(), design::FontName.end());
  if (dpi == 96 || HasSizeFor(BitmapSizes(designed), dpi))
    return CreateFace(designed, dpi);
  return CreateFace(L"MS Shell Dlg", dpi);
}

} // namespace dialog_font

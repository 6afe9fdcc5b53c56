#pragma once
// The dialog's font at a scale: the design's "MS Sans Serif" at 8 points.
// That face is a bitmap font with a few sizes only (Wine's ends at 20-pixel
// cells, twelve points at 96 dpi); where it cannot be had in proportion to
// the scale, the text is set in "MS Shell Dlg", the dialog face that Windows
// maps to Microsoft Sans Serif, the scalable form of MS Sans Serif.

#include "launcher/FormDesign.h"

#include <string>
#include <windows.h>

namespace dialog_font {

inline HFONT CreateFace(const std::wstring& face, UINT dpi) {
  return ::CreateFontW(-::MulDiv(design::FontPoints, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// The font for dpi dots per inch; the caller deletes it.
inline HFONT Create(UINT dpi) {
  const HFONT designed = CreateFace(std::wstring(design::FontName.begin(), design::FontName.end()), dpi);
  if (dpi == 96)
    return designed;
  const HDC screen = ::GetDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(screen, designed);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen, &metrics);
  ::SelectObject(screen, previous);
  ::ReleaseDC(nullptr, screen);
  // Its cell is 13 pixels at 96 dpi; a pixel less than in proportion is a
  // size the face does not have.
  if (metrics.tmHeight >= ::MulDiv(13, static_cast<int>(dpi), 96) - 1)
    return designed;
  ::DeleteObject(designed);
  return CreateFace(L"MS Shell Dlg", dpi);
}

} // namespace dialog_font

// A build tool: writes the window icon's pictures as the C++ array of the
// X11 property that carries them, so that the options module gives its
// windows their icon with no picture to decode or convert before the dialog
// is shown.
//
//   icon_pixels OUTPUT.cpp PICTURE.png...

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp PICTURE.png...\n", argv[0]);
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Made by icon_pixels from the rendered icons; not to be edited.\n"
                    "#include \"launcher/qt/WindowIconPixels.h\"\n\nconst std::uint32_t WindowIconProperty[] = {");
  std::size_t length = 0;
  for (int i = 2; i < argc; ++i) {
    const QImage picture = QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull() || picture.width() != picture.height()) {
      std::fprintf(stderr, "%s: not a square picture\n", argv[i]);
      return 1;
    }
    std::fprintf(out, "\n%d, %d,", picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        std::fprintf(out, "%s0x%08X,", (x == 0 ? "\n" : ""), static_cast<unsigned>(picture.pixel(x, y)));
    length += 2 + static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
  }
  std::fprintf(out, "\n};\n\nconst std::size_t WindowIconPropertyLength = %zu;\n", length);
  return std::fclose(out) == 0 ? 0 : 1;
}

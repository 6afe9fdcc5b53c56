// A build tool: writes the window icon's pictures as C++ arrays of 32-bit
// ARGB pixels, so that the options module gives its windows their icon with
// no picture to decode before the dialog is shown.
//
//   icon_pixels OUTPUT.cpp PICTURE.png...

#include <QImage>
#include <QString>

#include <cstdio>
#include <vector>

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
                    "#include \"launcher/qt/WindowIconPixels.h\"\n\nnamespace {\n\n");
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const QImage picture = QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull() || picture.width() != picture.height()) {
      std::fprintf(stderr, "%s: not a square picture\n", argv[i]);
      return 1;
    }
    sizes.push_back(picture.width());
    std::fprintf(out, "const std::uint32_t Picture%d[] = {", i - 2);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        std::fprintf(out, "%s0x%08X,", (x == 0 ? "\n" : ""), static_cast<unsigned>(picture.pixel(x, y)));
    std::fprintf(out, "\n};\n\n");
  }
  std::fprintf(out, "} // namespace\n\nconst std::array<TIconPixels, %d> WindowIconPixels = {{\n", argc - 2);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    std::fprintf(out, "    {%d, Picture%zu},\n", sizes[i], i);
  std::fprintf(out, "}};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}

// make_icons OUTDIR SIZE...: writes OUTDIR/SIZExSIZE/apps/tractor.png for each size, the layout of the
// hicolor icon theme, so the folder installs as it stands.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The one place this program needs the writer, so its implementation is compiled here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "tractor_icon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons OUTDIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::fprintf(stderr, "make_icons: '%s' is not a size from 1 to 1024\n", argv[i]);
      return 2;
    }
    const std::string side = std::to_string(size);
    const std::filesystem::path folder = out / (side + "x" + side) / "apps";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "tractor.png").string();
    if (stbi_write_png(file.c_str(), size, size, 4, tractor_icon::draw(size).data(), size * 4) == 0) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

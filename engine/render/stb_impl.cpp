// The one place the stb image libraries' code is compiled; everyone else
// includes their headers only. The UI keeps its own private font rasteriser.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

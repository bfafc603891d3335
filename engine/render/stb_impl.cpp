// The one place the stb libraries' code is compiled; everyone else includes
// their headers only. Fonts (the UI) use stb_truetype from here as well.

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

// Writes the page's install icons: the game's play button scaled to a square of the given
// size (installers look for 192 and 512 px). Runs under node at build time.
//   icon IN.png OUT.png SIZE

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon IN.png OUT.png SIZE\n");
        return 2;
    }
    int size = std::atoi(argv[3]);
    int w = 0, h = 0, n = 0;
    unsigned char* in = stbi_load(argv[1], &w, &h, &n, 4);
    if (!in || size < 16 || size > 4096) {
        std::fprintf(stderr, "icon: cannot read %s or bad size %s\n", argv[1], argv[3]);
        return 1;
    }
    // Centred in the square, aspect kept; the rest transparent.
    double k = static_cast<double>(size) / (w > h ? w : h);
    int ow = static_cast<int>(w * k + 0.5), oh = static_cast<int>(h * k + 0.5);
    std::vector<unsigned char> scaled(static_cast<size_t>(ow) * oh * 4);
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4, 0);
    stbir_resize_uint8_srgb(in, w, h, 0, scaled.data(), ow, oh, 0, 4, 3, 0);
    stbi_image_free(in);
    int x0 = (size - ow) / 2, y0 = (size - oh) / 2;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow * 4; ++x)
            out[(static_cast<size_t>(y0 + y) * size + x0) * 4 + x] =
                scaled[static_cast<size_t>(y) * ow * 4 + x];
    if (!stbi_write_png(argv[2], size, size, 4, out.data(), size * 4)) {
        std::fprintf(stderr, "icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// TinyGLTF's code (with stb for the pictures glTF files carry): on the desktop it comes compiled with Debian's
// libtinygltf, in the browser build it is compiled here from the same header.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>

// The one place tinygltf's implementation is compiled. Picture decoding and
// external pictures are off for the whole build (see CMakeLists.txt); the
// reader keeps embedded pictures as bytes and decodes them elsewhere.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>

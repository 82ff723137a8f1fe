#pragma once
#include "engine/image/Image.h"

namespace Lumek::Content {

// The pictures of the sample content, drawn procedurally. Each follows the
// layout of UvRegions.h for the mesh it dresses; round surfaces carry their
// light and shade baked in, since the clothes' shader is unlit.
class SamplePictures {
public:
    static constexpr int Size = 256;

    // Faces: eyes, brows, cheeks and mouth, placed as BodyShape says. The
    // smile has a transparent background; the wink, which is stored as JPEG
    // and so cannot be transparent, is drawn on the default skin colour.
    static Image SmileFace();
    static Image WinkFace();

    static Image HairShort();
    static Image HairBun();
    static Image Helmet();
    static Image GlassesRound();
    static Image GlassesStar();

    static Image ShirtTee();
    static Image ShirtTeeRed();
    static Image Hoodie();
    static Image Suit();
    static Image Backpack();

    // Pictures embedded in the skeleton and the balloon.
    static Image Denim();
    static Image Shoes();
    static Image Balloon();
};

}  // namespace Lumek::Content

#pragma once
// The one GLSL ES 3.00 program of the backend: every shading of the draw contract (draw_packet.h) is a
// mode of it, chosen per draw by the uMode uniform.
#include <string>

#include <GLES3/gl3.h>

#include "platform/render/draw_packet.h"

namespace arbook::gl {

class Program {
public:
    // Compiles and links; false with the compiler's log in `error`.
    bool Build(std::string& error);
    void Destroy();
    GLuint id() const { return id_; }

    GLint uMvp = -1, uModel = -1, uColor = -1, uColor2 = -1, uTexSt = -1, uMode = -1, uTex = -1, uParams = -1,
          uTime = -1, uClipUi = -1, uLookup = -1;

private:
    GLuint id_ = 0;
};

// The texture unit of the lookup texture ("_LookupTex").
constexpr int kLookupUnit = 1;

// Vertex attribute slots shared by every mesh the backend uploads.
constexpr GLuint kAttrPosition = 0, kAttrNormal = 1, kAttrUv = 2, kAttrColor = 3;

}  // namespace arbook::gl

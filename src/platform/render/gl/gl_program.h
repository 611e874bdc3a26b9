#pragma once
// The one GLSL ES 3.00 program of the backend and how a material is drawn with it. Every built-in
// shader name maps to a mode of the program (what the fragment does) and a state (queue, blending,
// depth writes, colour writes). A shader name with no built-in program draws in the error colour.
#include <string>

#include <GLES3/gl3.h>

namespace arbook {
class Material;
}

namespace arbook::gl {

// Fragment modes of the program (the uMode uniform).
enum class Mode : int {
    Error = 0,         // flat magenta: nothing this backend knows how to draw
    Color = 1,         // uColor
    Texture = 2,       // texture x uColor
    Lit = 3,           // texture x uColor, lit by one light from above-left plus ambient
    StarSurface = 4,   // two colours mixed by moving spots, with a rim
    VertexColor = 5,   // texture x uColor x vertex colour (particles, UI)
    LookupLit = 6,     // as Lit, the texture sampled where the lookup texture (unit 1) sends each texel
};

enum class Blend { None, Alpha, Additive };

struct Pass {
    Mode mode = Mode::Error;
    Blend blend = Blend::None;
    bool transparent = false;  // drawn after the opaque ones, back to front
    bool depthWrite = true;
    bool colorWrite = true;
    bool tinted = false;  // the material's "_Color" multiplies (only for shaders that declare it)
};

// How a shader of that name is drawn; false when no built-in program draws it.
bool PassForShader(const std::string& shaderName, const Material& material, Pass& pass);

// Every name PassForShader knows (for docs and tests).
const char* const* BuiltInShaderNames(int& count);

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

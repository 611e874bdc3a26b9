/*
 * Holds the GLSL ES 3.00 sources of the backend's shading and turns them into a linked GL program.
 * Build compiles both stages through Compile, links them, then reads the uniform locations into
 * the public fields. The fragment stage chooses its shading from uMode at draw time, so switching
 * shading needs no other program. Build and Destroy need a current GL context, and the locations
 * hold only for the program they were read from.
 */
#include "platform/render/gl/gl_program.h"

#include <vector>


namespace arbook::gl {

namespace {

// The attribute locations must match the kAttr constants in gl_program.h. vModelUv keeps the
// mesh's own coordinates beside the scaled and shifted vUv, because mode 6 looks up its
// displacement before uTexSt is applied.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform vec4 uTexSt;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLocal;
out vec2 vModelUv;
void main() {
    gl_Position = uMvp * vec4(aPosition, 1.0);
    vNormal = mat3(uModel) * aNormal;
    vUv = aUv * uTexSt.xy + uTexSt.zw;
    vModelUv = aUv;
    vColor = aColor;
    vLocal = aPosition;
}
)";

// Modes 0 and 1 return before any texture is read, and a mode with no branch of its own, such as
// 4, falls through to the star surface. In mode 6 the bytes 128, 0 make 32768, no displacement,
// and 255, 255 make 65535, a displacement of 1. In modes 3 and 6 a normal of almost no length gets
// full light; otherwise light runs from 0.55 to 1.0.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLocal;
in vec2 vModelUv;
uniform sampler2D uTex;
uniform sampler2D uLookup;  // per texel of the model's texture space: where to sample uTex (see below)
uniform vec4 uColor;
uniform vec4 uTexSt;
uniform vec4 uColor2;
uniform vec4 uParams;  // the shading's own numbers (the star: rim, flow speed, spots, single colour)
uniform float uTime;
uniform int uMode;
out vec4 fragColor;
void main() {
    if (uMode == 0) { fragColor = vec4(1.0, 0.0, 1.0, 1.0); return; }
    if (uMode == 1) { fragColor = uColor; return; }
    vec2 uv = vUv;
    if (uMode == 6) {
        // Two 16-bit displacements, high byte first (u in red and green, v in blue and alpha), 32768 for none.
        vec4 l = floor(texture(uLookup, vModelUv) * 255.0 + 0.5);
        vec2 d = (vec2(l.r * 256.0 + l.g, l.b * 256.0 + l.a) - 32768.0) / 32767.0;
        uv = (vModelUv + d) * uTexSt.xy + uTexSt.zw;
    }
    vec4 c = texture(uTex, uv) * uColor;
    if (uMode == 2) { fragColor = c; return; }
    if (uMode == 5) { fragColor = c * vColor; return; }
    vec3 n = normalize(vNormal);
    if (uMode == 3 || uMode == 6) {
        float light = dot(vNormal, vNormal) < 0.25 ? 1.0 : 0.55 + 0.45 * max(dot(n, normalize(vec3(-0.3, 0.6, -0.75))), 0.0);
        fragColor = vec4(c.rgb * light, c.a);
        return;
    }
    // Star surface: spots drift over the sphere, the rim glows.
    vec3 p = normalize(vLocal) * (3.0 + uParams.z * 4.0) + vec3(uTime * uParams.y);
    float spots = 0.5 + 0.5 * sin(p.x * 1.7 + sin(p.y * 2.3)) * sin(p.y * 1.3 + sin(p.z * 1.9)) * sin(p.z * 2.1);
    vec3 base = uParams.w > 0.5 ? uColor.rgb : mix(uColor.rgb, uColor2.rgb, spots);
    float rim = pow(1.0 - abs(n.z), 2.0) * uParams.x;
    fragColor = vec4(base + rim * uColor.rgb, 1.0);
}
)";

GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the closing zero. When it is 0, one zeroed byte still makes
    // log.data() a valid empty string.
    std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
}

}  // namespace

bool Program::Build(std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // An attached shader is only marked for deletion here and goes with the program, so neither
    // path below has to free it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        error = std::string("program link: ") + log;
        Destroy();
        return false;
    }
    // A uniform the linker dropped as unused gives -1, which the glUniform calls ignore.
    uMvp = glGetUniformLocation(id_, "uMvp");
    uModel = glGetUniformLocation(id_, "uModel");
    uColor = glGetUniformLocation(id_, "uColor");
    uColor2 = glGetUniformLocation(id_, "uColor2");
    uTexSt = glGetUniformLocation(id_, "uTexSt");
    uMode = glGetUniformLocation(id_, "uMode");
    uTex = glGetUniformLocation(id_, "uTex");
    uParams = glGetUniformLocation(id_, "uParams");
    uTime = glGetUniformLocation(id_, "uTime");
    uLookup = glGetUniformLocation(id_, "uLookup");
    return true;
}

// Program has no destructor, so its owner must call this while the context is current. Zeroing id_
// makes a second call do nothing.
void Program::Destroy() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

}  // namespace arbook::gl

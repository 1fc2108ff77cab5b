#include "platform/render/gl_util.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>

namespace rl::gfx {
namespace {

unsigned Compile(GLenum kind, const char* source, const std::string& name, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned CompileProgram(const char* vertex, const char* fragment, const std::string& name,
                        std::string& error) {
    unsigned vs = Compile(GL_VERTEX_SHADER, vertex, name, error);
    if (!vs) return 0;
    unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aNormal");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = name + " program: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void MeshBuffer::Upload(const std::vector<Vertex>& vertices) {
    if (!vao) glGenVertexArrays(1, &vao);
    if (!vbo) glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    glBindVertexArray(0);
    count = static_cast<int>(vertices.size());
}

void MeshBuffer::Draw() const {
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, count);
}

void MeshBuffer::Release() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = vbo = 0;
    count = 0;
}

int Uniforms::Location(const char* name) const {
    return glGetUniformLocation(program_, name);
}
void Uniforms::Set(const char* name, float v) const {
    glUniform1f(Location(name), v);
}
void Uniforms::Set(const char* name, int v) const {
    glUniform1i(Location(name), v);
}
void Uniforms::Set(const char* name, float x, float y) const {
    glUniform2f(Location(name), x, y);
}
void Uniforms::Set(const char* name, float x, float y, float z) const {
    glUniform3f(Location(name), x, y, z);
}
void Uniforms::Set(const char* name, float x, float y, float z, float w) const {
    glUniform4f(Location(name), x, y, z, w);
}
void Uniforms::SetMat4(const char* name, const float* m) const {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, m);
}
void Uniforms::SetMat3(const char* name, const float* m) const {
    glUniformMatrix3fv(Location(name), 1, GL_FALSE, m);
}

}  // namespace rl::gfx

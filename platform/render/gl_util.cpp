/*
 * Builds GL programs, feeding them meshes and uniforms, and saves linked binaries so that a later
 * build from the same driver and sources can skip compiling. BuildProgram derives a file name and
 * a check value from that input, tries the stored binary, and falls back to CompileProgram and
 * Keep. The cache and driver text are shared state held by the current Context, so
 * SetProgramBinaryCache must run before the builds meant to use it. Everything that calls GL needs
 * a current GL context.
 */
#include "platform/render/gl_util.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/context.h"
#include "platform/store/file_cache.h"

namespace rl::gfx {
namespace {

// A null cache turns off both lookup and storing. The pointer is borrowed: nothing here deletes
// it, so it must outlive the builds that use it.
struct Binaries {
    FileCache* cache = nullptr;
    std::string driver;
};

Binaries& B() {
    return Context::Current().Service<Binaries>();
}

// Each byte is xored in and the result multiplied, wrapping modulo 2^64. A different starting h
// gives a second hash of the same text, which is how BuildProgram gets its check value.
std::uint64_t Fnv(std::string_view a, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : a) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A cached binary: a tag, the binary's format, a second hash of what it was built from (so that
// a file name shared by two sources by chance is never taken for the other), then the bytes.
constexpr char kTag[8] = {'R', 'L', 'P', 'B', 'I', 'N', '1', '\n'};
// Copied to and from the file as raw memory. The fields take 8 + 4 + 4 + 8 = 24 bytes, and
// `reserved` keeps `check` on an 8-byte boundary without hidden padding. A changed layout needs a
// new tag, or old files would be misread.
struct Header {
    char tag[8];
    std::uint32_t format;
    std::uint32_t reserved;
    std::uint64_t check;
};

// Attribute locations and the retrievable hint only take effect at the next link, so both come
// before glLinkProgram. Locations 0 and 1 must match those in MeshBuffer::Upload.
void Link(GLuint p, bool retrievable) {
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aNormal");
    if (retrievable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
}

bool Linked(GLuint p) {
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok != 0;
}

// Returns 0 for a file that is too short, has another tag or check, or is refused by the driver;
// the caller then compiles from source.
GLuint FromBinary(const std::string& bytes, std::uint64_t check) {
    Header h{};
    if (bytes.size() <= sizeof h) return 0;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.tag, kTag, sizeof kTag) != 0 || h.check != check) return 0;
    GLuint p = glCreateProgram();
    // Loading a binary sets the link status just as linking does, so Linked tells whether the
    // driver took it.
    glProgramBinary(p, h.format, bytes.data() + sizeof h, static_cast<GLsizei>(bytes.size() - sizeof h));
    if (Linked(p)) return p;
    glDeleteProgram(p);
    return 0;
}

void Keep(GLuint p, const std::string& name, std::uint64_t check) {
    GLint length = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::string bytes(sizeof(Header) + static_cast<std::size_t>(length), '\0');
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(p, length, &written, &format, bytes.data() + sizeof(Header));
    if (written <= 0) return;
    // The driver may write less than the length it announced, so the unused tail is cut off.
    bytes.resize(sizeof(Header) + static_cast<std::size_t>(written));
    Header h{};
    std::memcpy(h.tag, kTag, sizeof kTag);
    h.format = format;
    h.check = check;
    std::memcpy(bytes.data(), &h, sizeof h);
    B().cache->Write(name, std::move(bytes));
}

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
    Link(p, B().cache != nullptr);
    // An attached shader is only marked for deletion here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!Linked(p)) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = name + " program: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void SetProgramBinaryCache(FileCache* cache, std::string driver) {
    B().cache = cache;
    B().driver = cache ? std::move(driver) : std::string();
}

unsigned BuildProgram(const std::string& vertex, const std::string& fragment, const std::string& name,
                      std::string& error) {
    Binaries& b = B();
    std::string file, key;
    std::uint64_t check = 0;
    if (b.cache) {
        // The NUL separators keep the parts distinct: without them "ab" + "c" and "a" + "bc" would
        // give the same key.
        key = b.driver + '\0' + vertex + '\0' + fragment;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv(key)));
        file = name + "-" + hex + ".bin";
        check = Fnv(key, 0x9e3779b97f4a7c15ull);
        if (auto bytes = b.cache->Read(file))
            if (GLuint p = FromBinary(*bytes, check)) return p;
    }
    GLuint p = CompileProgram(vertex.c_str(), fragment.c_str(), name, error);
    // Also reached when a stored binary was rejected, so the new one is written under the same
    // name.
    if (p && b.cache) Keep(p, file, check);
    return p;
}

// The GL names are created once and reused, so a second upload replaces the contents. An empty
// vector leaves count at 0 and Draw then draws nothing.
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

// Zeroing the names makes a second Release harmless and lets a later Upload create new ones.
void MeshBuffer::Release() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = vbo = 0;
    count = 0;
}

// Gives -1 for a name the linked program does not use, and glUniform calls silently ignore that
// location.
int Uniforms::Location(const char* name) const {
    return glGetUniformLocation(program_, name);
}
// glUniform calls write to the program in use, not to program_, so program_ must be bound with
// glUseProgram before any setter.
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
// GL_FALSE means no transpose: m holds 16 floats, column by column.
void Uniforms::SetMat4(const char* name, const float* m) const {
    glUniformMatrix4fv(Location(name), 1, GL_FALSE, m);
}
void Uniforms::SetMat3(const char* name, const float* m) const {
    glUniformMatrix3fv(Location(name), 1, GL_FALSE, m);
}

}  // namespace rl::gfx

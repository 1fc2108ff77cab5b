#pragma once
// Small OpenGL helpers shared by the scene and UI passes. Names are plain unsigned
// integers here so that this header stays free of GL's own headers.
#include <string>
#include <vector>

#include "platform/render/meshes.h"

namespace rl {
class FileCache;
}

namespace rl::gfx {

// Compiles and links a program; 0 and a message in `error` on failure.
unsigned CompileProgram(const char* vertex, const char* fragment, const std::string& name,
                        std::string& error);
// The same, from the driver's binary of an earlier run when the program binary cache has one,
// else compiled and then kept there.
unsigned BuildProgram(const std::string& vertex, const std::string& fragment, const std::string& name,
                      std::string& error);
// Where BuildProgram keeps the driver's program binaries between runs (nullptr: nowhere), and
// the driver they are for (its vendor, renderer and version): a binary of another driver is
// never offered to this one. A binary the driver refuses is compiled again and replaced.
void SetProgramBinaryCache(FileCache* cache, std::string driver);

// A vertex array with position (location 0) and normal (location 1).
struct MeshBuffer {
    unsigned vao = 0, vbo = 0;
    int count = 0;
    void Upload(const std::vector<Vertex>& vertices);
    void Draw() const;
    void Release();
};

// Uniform setters by name (looked up each call; the passes draw a few hundred objects).
class Uniforms {
public:
    explicit Uniforms(unsigned program) : program_(program) {}
    int Location(const char* name) const;
    void Set(const char* name, float v) const;
    void Set(const char* name, int v) const;
    void Set(const char* name, float x, float y) const;
    void Set(const char* name, float x, float y, float z) const;
    void Set(const char* name, float x, float y, float z, float w) const;
    void SetMat4(const char* name, const float* m) const;
    void SetMat3(const char* name, const float* m) const;

private:
    unsigned program_;
};

}  // namespace rl::gfx

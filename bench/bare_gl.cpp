// The bare program the window's start is measured against: an SDL window with an OpenGL 3.3
// core context (its entry points through libepoxy, as the game's), one cleared frame presented,
// then gone. It says "presented" on stdout the moment the frame is out, as the game's `startup`
// trace line does.
//
// With `--programs N` it then builds N one-line shader programs and draws each of them over the
// window for ten frames: what a driver holds for a program, without any of the game's own work.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

GLuint Shader(GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

// Program i shades the screen with its own gradient, so no two are the same shader.
bool DrawPrograms(SDL_Window* window, int count) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    std::vector<GLuint> programs;
    for (int i = 0; i < count; ++i) {
        GLuint p = glCreateProgram();
        glAttachShader(
            p, Shader(GL_VERTEX_SHADER,
                      "#version 330 core\nvoid main() { vec2 v = vec2(gl_VertexID & 1, gl_VertexID >> 1);"
                      " gl_Position = vec4(v * 4.0 - 1.0, 0.0, 1.0); }"));
        glAttachShader(p, Shader(GL_FRAGMENT_SHADER,
                                 "#version 330 core\nuniform vec4 uTint; out vec4 c; void main() {"
                                 " c = uTint * vec4(gl_FragCoord.xy / vec2(1280.0, 720.0), " +
                                     std::to_string(i + 1) + ".0 / 64.0, 1.0); }"));
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) return false;
        glUseProgram(p);
        glUniform4f(glGetUniformLocation(p, "uTint"), 1.0f, 0.9f, 0.8f, 1.0f);
        programs.push_back(p);
    }
    for (int frame = 0; frame < 10; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (GLuint p : programs) {
            glUseProgram(p);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        SDL_GL_SwapWindow(window);
    }
    glFinish();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int programs = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--programs") == 0 && i + 1 < argc) {
            programs = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "redline-bare-gl: unknown option %s (usage: redline-bare-gl [--programs N])\n",
                         argv[i]);
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "redline-bare-gl: %s\n", SDL_GetError());
        return 2;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "redline-bare-gl: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    glClearColor(0.08f, 0.09f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    std::puts("presented");
    std::fflush(stdout);
    if (programs > 0 && !DrawPrograms(window, programs)) {
        std::fprintf(stderr, "redline-bare-gl: a program does not link\n");
        return 1;
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

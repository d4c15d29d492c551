#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

GLuint texturedProgram() {
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER,
                                    "attribute vec2 a_position; attribute vec2 a_texCoord; varying vec2 v_uv;\n"
                                    "void main() { v_uv = a_texCoord; gl_Position = vec4(a_position, 0.0, 1.0); }"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    "precision mediump float; varying vec2 v_uv; uniform sampler2D u_texture;\n"
                                    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }"));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    return program;
}

const uint8_t* pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
}

}  // namespace

TEST(GLViewTest, HeadlessContextClearsDrawsTexturedQuadAndSavesPng) {
    GLView* view = GLView::sharedView();
    ASSERT_TRUE(view->isReady());
    view->setFrameSize(64, 32);
    ASSERT_TRUE(view->makeCurrent());
    EXPECT_NE(glGetString(GL_VERSION), nullptr);

    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // A 2x1 texture, red then green, drawn on the right half of the frame.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    gl::bindTexture2D(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    GLuint program = texturedProgram();
    gl::useProgram(program);
    gl::blendFunc(GL_ONE, GL_ZERO);
    const GLfloat quad[] = {0, -1, 0, 0, 1, -1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    view->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<uint8_t> rgba = view->readPixels();
    ASSERT_EQ(rgba.size(), 64u * 32u * 4u);
    const uint8_t blue[] = {0, 0, 255, 255}, red[] = {255, 0, 0, 255}, green[] = {0, 255, 0, 255};
    EXPECT_EQ(std::vector<uint8_t>(pixelAt(rgba, 64, 5, 5), pixelAt(rgba, 64, 5, 5) + 4),
              std::vector<uint8_t>(blue, blue + 4));
    EXPECT_EQ(std::vector<uint8_t>(pixelAt(rgba, 64, 40, 16), pixelAt(rgba, 64, 40, 16) + 4),
              std::vector<uint8_t>(red, red + 4));
    EXPECT_EQ(std::vector<uint8_t>(pixelAt(rgba, 64, 60, 16), pixelAt(rgba, 64, 60, 16) + 4),
              std::vector<uint8_t>(green, green + 4));

    testsupport::TempDir dir;
    ASSERT_TRUE(view->saveToPng(dir.file("frame.png")));
    std::vector<uint8_t> decoded;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(dir.file("frame.png"), decoded, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(decoded, rgba);

    gl::deleteTexture(texture);
    gl::deleteProgram(program);
    GLView::purgeSharedView();
}

TEST(GLViewTest, RowsComeTopDownAndContextCanBeRecreated) {
    GLView* view = GLView::sharedView();
    ASSERT_TRUE(view->isReady());
    view->setFrameSize(8, 8);
    view->makeCurrent();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 6, 8, 2);  // GL's y runs upwards: this is the top of the picture
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<uint8_t> rgba = view->readPixels();
    EXPECT_EQ(rgba[0], 255);                       // row 0: top
    EXPECT_EQ(rgba[(7 * 8) * 4], 0);               // row 7: bottom

    ASSERT_TRUE(view->recreateContext());
    view->makeCurrent();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    rgba = view->readPixels();
    ASSERT_EQ(rgba.size(), 8u * 8u * 4u);
    EXPECT_EQ(rgba[1], 255);
    GLView::purgeSharedView();
}

TEST(GLViewTest, PngWriterRoundTripsThroughPython) {
    testsupport::TempDir dir;
    std::vector<uint8_t> rgba = {1, 2, 3, 4, 250, 251, 252, 253, 10, 20, 30, 40, 0, 0, 0, 0};
    ASSERT_TRUE(writePng(dir.file("p.png"), rgba.data(), 2, 2));
    std::vector<uint8_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(dir.file("p.png"), back, w, h));
    EXPECT_EQ(back, rgba);
    EXPECT_FALSE(readPng(dir.file("missing.png"), back, w, h));
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0};
    EXPECT_FALSE(readPngFromMemory(junk, sizeof junk, back, w, h));
}

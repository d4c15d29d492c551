/*
 * Draws small pictures in a real GLES 2 context and compares the bytes read back, then checks the
 * PNG writer and reader against a separate Python codec. The GL tests share one pattern: take the
 * shared view, set a frame size, make the context current, draw, read the pixels and purge the
 * view so that the next test begins with a new one. Textures, programs and blending go through the
 * engine's state calls, the rest straight to GL. The codec test needs no context, only python3.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Image.h"
#include "platform/engine/Texture2D.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Hands back the shader name even if compiling failed: the expectation records the failure and the
// test goes on. The null length array tells GL that source ends at its terminating zero.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

// Builds the program that copies a texture to the frame unchanged. Callers feed positions through
// attribute 0 and texture coordinates through attribute 1. u_texture is not set anywhere, and as
// uniforms are zero after a link, the sampler reads texture unit 0.
GLuint texturedProgram() {
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER,
                                    "attribute vec2 a_position; attribute vec2 a_texCoord; varying vec2 v_uv;\n"
                                    "void main() { v_uv = a_texCoord; gl_Position = vec4(a_position, 0.0, 1.0); }"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    "precision mediump float; varying vec2 v_uv; uniform sampler2D u_texture;\n"
                                    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }"));
    // Attribute locations take effect at the next link, so both bindings have to come before
    // glLinkProgram.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    EXPECT_TRUE(ok);
    return program;
}

// Expects tightly packed RGBA rows and does no range check. For width 64, the pixel (40, 16)
// starts at byte (16 * 64 + 40) * 4 = 4256. The pointer goes into the vector and is good only
// while that is alive and not resized.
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

    // Blue is the background: whatever the quad does not cover must still show it when the frame
    // is read back.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // A 2x1 texture, red then green, drawn on the right half of the frame.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    gl::bindTexture2D(texture);
    // GL's default minifying filter wants mipmaps, and without them the texture would be
    // incomplete. Nearest sampling also keeps the two texels from mixing, so the colours can be
    // compared exactly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    GLuint program = texturedProgram();
    gl::useProgram(program);
    // One and zero make the drawn colour replace what is in the frame, whatever blending was set
    // before.
    gl::blendFunc(GL_ONE, GL_ZERO);
    // Each vertex is x, y, u, v, hence the stride of 16 bytes and the texture coordinates two
    // floats in. x runs from 0 to 1 in clip space, which is columns 32 to 63 of 64. u passes 0.5
    // at column 48, so columns 32 to 47 are red and 48 to 63 green.
    const GLfloat quad[] = {0, -1, 0, 0, 1, -1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // The pointers refer to client memory that GL reads during glDrawArrays, so quad must live
    // until then.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The pixels are read after the swap, so the picture has to outlast it.
    view->swapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<uint8_t> rgba = view->readPixels();
    ASSERT_EQ(rgba.size(), 64u * 32u * 4u);
    const uint8_t blue[] = {0, 0, 255, 255}, red[] = {255, 0, 0, 255}, green[] = {0, 255, 0, 255};
    // Column 5 lies left of the quad, column 40 in its red half and column 60 in its green half.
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
    // A full round trip: the file must hold the same bytes in the same row order as readPixels
    // gave.
    EXPECT_EQ(decoded, rgba);

    // The GL objects go while their context still exists; the view is purged after them.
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
    // glClear obeys the scissor box, so the second clear paints just the rows inside it. With y 6
    // and height 2 of 8, those are rows 0 and 1 of the picture.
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
    // State set in the old context is gone with it, so the clear colour is set afresh. The index
    // checked below, 1, is the green byte of the first pixel.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    rgba = view->readPixels();
    ASSERT_EQ(rgba.size(), 8u * 8u * 4u);
    EXPECT_EQ(rgba[1], 255);
    GLView::purgeSharedView();
}

namespace {

// What the texture holds at its first texel: drawn over the whole 4 x 4 frame without
// blending, then read back.
std::vector<uint8_t> firstTexel(GLView* view, GLuint program, Texture2D* texture) {
    view->makeCurrent();
    // A transparent black background makes a draw that did nothing visible: no caller expects 0,
    // 0, 0, 0.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    gl::useProgram(program);
    gl::blendFunc(GL_ONE, GL_ZERO);
    gl::bindTexture2D(texture->getName());
    // Every vertex has the texture coordinate 0, 0, so the whole frame takes the colour found
    // there and any pixel of it could be returned.
    const GLfloat quad[] = {-1, -1, 0, 0, 1, -1, 0, 0, -1, 1, 0, 0, 1, 1, 0, 0};
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> rgba = view->readPixels();
    return std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4);
}

}  // namespace

TEST(GLViewTest, RawImagesUploadAndReloadAsTheyAreAndDecodedOnesPremultiplied) {
    GLView* view = GLView::sharedView();
    ASSERT_TRUE(view->isReady());
    view->setFrameSize(4, 4);
    view->makeCurrent();
    testsupport::TempDir dir;
    // Colour not yet multiplied by its alpha. Decoding the file must multiply it: 200 * 128 / 255
    // gives 100, and likewise 100 becomes 50 and 50 becomes 25.
    const uint8_t straight[4] = {200, 100, 50, 128};
    ASSERT_TRUE(writePng(dir.file("pixel.png"), straight, 1, 1));
    std::vector<uint8_t> file = testsupport::readFile(dir.file("pixel.png"));

    struct Row {
        const char* what;
        Image::Format format;
        std::vector<uint8_t> pixels;
        bool premultiplied;
        std::vector<uint8_t> texel;
    };
    // Each row gives the raw pixel and what the shader must see. GL samples an alpha texture with
    // black colour and an RGB one with full alpha. The two RGBA rows differ in the flag, and
    // neither may be multiplied on upload.
    const Row rows[] = {
        {"alpha", Image::Format::Alpha, {77}, false, {0, 0, 0, 77}},
        {"rgb", Image::Format::RGB, {10, 20, 30}, false, {10, 20, 30, 255}},
        {"rgba", Image::Format::RGBA, {200, 100, 50, 128}, false, {200, 100, 50, 128}},
        {"premultiplied rgba", Image::Format::RGBA, {100, 50, 25, 128}, true, {100, 50, 25, 128}},
    };
    GLuint program = texturedProgram();
    std::vector<Texture2D*> textures;
    for (const Row& row : rows) {
        Image* image = new Image;
        ASSERT_TRUE(image->initWithRawData(row.pixels.data(), 1, 1, row.format, row.premultiplied)) << row.what;
        EXPECT_TRUE(image->isRawData());
        auto* texture = new Texture2D;
        ASSERT_TRUE(texture->initWithImage(image)) << row.what;
        // The test drops its reference right after the upload, so the later reload has to work
        // from what the texture itself holds.
        image->release();
        EXPECT_EQ(texture->hasPremultipliedAlpha(), row.premultiplied) << row.what;
        EXPECT_EQ(firstTexel(view, program, texture), row.texel) << row.what;
        textures.push_back(texture);
    }
    Image* decoded = new Image;
    ASSERT_TRUE(decoded->initWithImageData(file.data(), file.size()));
    EXPECT_FALSE(decoded->isRawData());
    auto* fromFile = new Texture2D;
    ASSERT_TRUE(fromFile->initWithImage(decoded));
    decoded->release();
    EXPECT_TRUE(fromFile->hasPremultipliedAlpha());
    // The same pixel as the raw "rgba" row, but read from a file: here the colours arrive
    // multiplied.
    EXPECT_EQ(firstTexel(view, program, fromFile), (std::vector<uint8_t>{100, 50, 25, 128}));

    // A new context: every texture is made again from what it kept.
    ASSERT_TRUE(view->recreateContext());
    // The earlier program belonged to the context that was replaced, so it is built again before
    // anything is drawn.
    program = texturedProgram();
    // Textures were added in the order of rows, so one index serves both.
    for (size_t i = 0; i < textures.size(); ++i) {
        ASSERT_TRUE(textures[i]->reload()) << rows[i].what;
        EXPECT_EQ(firstTexel(view, program, textures[i]), rows[i].texel) << rows[i].what;
        textures[i]->release();
    }
    ASSERT_TRUE(fromFile->reload());
    // The reload must not multiply a second time, which would take red from 100 down to 50.
    EXPECT_EQ(firstTexel(view, program, fromFile), (std::vector<uint8_t>{100, 50, 25, 128}));
    fromFile->release();
    gl::deleteProgram(program);
    GLView::purgeSharedView();
}

// A PNG decoder and encoder of its own (zlib and struct only), so that our writer and
// reader are each checked against code that shares nothing with them.
const char* const kPythonPng = R"(
import struct, sys, zlib
def decode(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
    at, idat, width = 8, b'', 0
    while at < len(data):
        n, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        assert struct.unpack('>I', data[at + 8 + n:at + 12 + n])[0] == zlib.crc32(kind + body), 'crc'
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            assert (depth, colour) == (8, 6), 'not 8-bit RGBA'
        if kind == b'IDAT': idat += body
        at += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], (prev[i - 4] if i >= 4 else 0)
            p = a + b - c
            pred = [0, a, b, (a + b) // 2,
                    a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)][kind]
            line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, b''.join(rows)
def encode(path, width, height, pixels):
    def chunk(kind, body): return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    raw = b''.join(b'\x00' + pixels[y * width * 4:(y + 1) * width * 4] for y in range(height))
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
                           + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
if sys.argv[1] == 'decode':
    w, h, pixels = decode(sys.argv[2])
    print(w, h, pixels.hex())
else:
    encode(sys.argv[2], 3, 1, bytes(range(12)))
)";

// Each direction is checked apart, since a writer and a reader with the same mistake would still
// agree with each other. First the script decodes our file, then our reader decodes the script's.
TEST(GLViewTest, PngWriterAndReaderAgreeWithAnIndependentPythonCodec) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("png.py"), std::string(kPythonPng));
    // Four pixels in two rows. The first has colours 1, 2, 3 under alpha 4, which would all fall
    // to 0 if either side multiplied by alpha.
    std::vector<uint8_t> rgba = {1, 2, 3, 4, 250, 251, 252, 253, 10, 20, 30, 40, 0, 0, 0, 0};
    ASSERT_TRUE(writePng(dir.file("p.png"), rgba.data(), 2, 2));
    std::string decoded = testsupport::commandOutput("python3 " + dir.file("png.py") + " decode " + dir.file("p.png"));
    // The script prints width, height and the pixels in hexadecimal: 250 appears as fa. The line
    // feed comes from its print.
    EXPECT_EQ(decoded, "2 2 01020304fafbfcfd0a141e2800000000\n");
    // In this mode the script writes a fixed image, 3 by 1, whose bytes count from 0 to 11.
    ASSERT_EQ(testsupport::runCommand("python3 " + dir.file("png.py") + " encode " + dir.file("py.png")), 0);
    std::vector<uint8_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(readPng(dir.file("py.png"), back, w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(back, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // back still holds the 12 bytes of the previous image; the reader must replace them with these
    // 16, not add to them.
    ASSERT_TRUE(readPng(dir.file("p.png"), back, w, h));
    EXPECT_EQ(back, rgba);
    EXPECT_FALSE(readPng(dir.file("missing.png"), back, w, h));
    // A complete PNG signature followed by two bytes, too few even for the length and type of a
    // first chunk.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0};
    EXPECT_FALSE(readPngFromMemory(junk, sizeof junk, back, w, h));
}

// Self-check of the platform layer: a headless GL view, one frame of the director with a
// scene that draws a coloured quad, the frame saved as PNG and the log flushed beside it.
//
//   gc_selfcheck <output folder>

#include <GLES2/gl2.h>

#include <cstdio>
#include <string>

#include "platform/engine/Director.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"

using namespace engine;

namespace {

// A node that fills its content rectangle with one colour.
class ColorQuad : public Node {
public:
    // The quad is handed to the autorelease pool, so something else must hold it if it is to last;
    // main adds it to the scene.
    static ColorQuad* create(const Color4F& color, const Size& size) {
        auto* q = new ColorQuad(color);
        q->setContentSize(size);
        q->autorelease();
        return q;
    }
    // The program is made at the first draw, so a quad that was never drawn has none to delete.
    ~ColorQuad() override {
        if (m_program) gl::deleteProgram(m_program);
    }
    void draw(Visitor& visitor) override {
        if (!m_program) build();
        gl::useProgram(m_program);
        // The source replaces what is there: no blending, whatever state was set before.
        gl::blendFunc(GL_ONE, GL_ZERO);
        Mat4 mvp = visitor.mvp();
        glUniformMatrix4fv(glGetUniformLocation(m_program, "u_mvp"), 1, GL_FALSE, mvp.m);
        glUniform4f(glGetUniformLocation(m_program, "u_color"), m_color.r, m_color.g, m_color.b, m_color.a);
        float w = m_contentSize.width, h = m_contentSize.height;
        // Corner order for a triangle strip. For a 120 by 120 quad it is (0,0), (120,0), (0,120),
        // (120,120), which makes two triangles sharing a diagonal.
        const GLfloat quad[] = {0, 0, w, 0, 0, h, w, h};
        glEnableVertexAttribArray(0);
        // The pointer is to client memory, so no array buffer may be bound. The array only has to
        // live until glDrawArrays returns.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

private:
    explicit ColorQuad(const Color4F& color) : m_color(color) {}
    void build() {
        const char* vs = "attribute vec2 a_position; uniform mat4 u_mvp;\n"
                         "void main() { gl_Position = u_mvp * vec4(a_position, 0.0, 1.0); }";
        const char* fs = "precision mediump float; uniform vec4 u_color;\n"
                         "void main() { gl_FragColor = u_color; }";
        m_program = glCreateProgram();
        for (auto [type, src] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &src, nullptr);
            glCompileShader(shader);
            glAttachShader(m_program, shader);
            // Only marks the shader: while attached it lives on, and it goes with the program.
            glDeleteShader(shader);
        }
        // Has to come before linking to take effect; draw() feeds the positions through attribute
        // 0.
        glBindAttribLocation(m_program, 0, "a_position");
        glLinkProgram(m_program);
    }
    Color4F m_color;
    GLuint m_program = 0;
};

}  // namespace

// Returns 1 when there is no GL context or the picture could not be saved, otherwise 0.
int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "out";
    Platform::setFilesDir(out);
    GLView* view = GLView::sharedView();
    if (!view->isReady()) {
        std::fprintf(stderr, "selfcheck: no GL context\n");
        return 1;
    }
    // Frame and design size are equal, so one scene unit is one pixel.
    view->setFrameSize(480, 320);
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::ExactFit);
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    printLog("selfcheck: %s", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    Scene* scene = Scene::create();
    ColorQuad* background = ColorQuad::create(Color4F(0.1f, 0.2f, 0.4f, 1), director->getWinSize());
    ColorQuad* square = ColorQuad::create(Color4F(1, 0.8f, 0, 1), Size(120, 120));
    // With its anchor in the middle, the square sits and turns around (240, 160), the centre of
    // the 480 by 320 view.
    square->setAnchorPoint(Point(0.5f, 0.5f));
    square->setPosition(Point(240, 160));
    square->setRotation(15);
    scene->addChild(background);
    scene->addChild(square, 1);
    director->runWithScene(scene);
    // One pass draws the one frame that is saved next.
    director->mainLoop();

    bool saved = view->saveToPng(out + "/frame.png");
    printLog("selfcheck: frame %s", saved ? "written" : "NOT written");
    director->removeAllScenes();
    // Flushed before the result is looked at, so a failed save is in the log too.
    fflushLogBuffer();
    if (!saved) return 1;
    std::printf("selfcheck: wrote %s/frame.png and %s/qmf.log\n", out.c_str(), out.c_str());
    return 0;
}

#pragma once
// A linked GL shader program with the engine's attribute slots (position 0, colour 1,
// texture coordinates 2) and its uniforms u_mvp, u_color and u_texture.

#include <GLES2/gl2.h>

#include <string>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"

namespace engine {

enum VertexAttrib { kVertexAttribPosition = 0, kVertexAttribColor = 1, kVertexAttribTexCoords = 2 };

class GLProgram : public Ref {
public:
    GLProgram(const std::string& vertexSource, const std::string& fragmentSource);
    ~GLProgram() override;

    // Compiles and links; false (with a log line) on failure.
    bool link();
    // Forgets the GL object without deleting it (after a context loss) and links again.
    bool reload();
    void use();
    GLuint getProgram() const { return m_program; }
    void setMvp(const Mat4& mvp);
    void setColor(const Color4F& color);
    GLint uniformLocation(const char* name) const;

private:
    GLuint compile(GLenum type, const std::string& source);
    std::string m_vertexSource, m_fragmentSource;
    GLuint m_program = 0;
    GLint m_mvp = -1, m_color = -1, m_texture = -1;
};

// The engine's default programs by name.
class ShaderCache {
public:
    static ShaderCache* getInstance();
    static const char* const kPositionColor;         // uniform colour
    static const char* const kPositionTextureColor;  // texture times vertex colour
    static const char* const kPositionTextureUColor;  // texture times uniform colour

    GLProgram* programForKey(const std::string& key);
    // Makes every program again (the GL context was recreated).
    void reloadDefaultShaders();
    void purge();

private:
    ShaderCache();
    void loadDefaults();
    GLProgram* m_positionColor = nullptr;
    GLProgram* m_positionTextureColor = nullptr;
    GLProgram* m_positionTextureUColor = nullptr;
};

}  // namespace engine

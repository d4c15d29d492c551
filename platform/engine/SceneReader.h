#pragma once
// Reads a scene file (SceneFile.h) into a tree of nodes. Each node is made by the loader
// its class is registered under in the node-loader library; its properties go to that
// loader; a node with a member-variable target is offered to the target (when it is a
// member-variable assigner itself) and then to the reader's assigner, after its
// properties and before its children; when all its children are read, the node is
// reported to the node itself when it is a node-loader listener, else to the reader's
// listener (except the nodes of an embedded sub-file).
//
// A class without a loader, or a loader that makes no node, skips that node with its
// properties and children; the rest of the file is read as usual. Malformed data gives
// no root and one log line.

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneReaderDelegates.h"

namespace engine {

class Node;
class NodeLoaderLibrary;
class SceneFileStream;

class SceneReader : public Ref {
public:
    // library is retained; the others are not (null: none).
    SceneReader(NodeLoaderLibrary* library, MemberVariableAssigner* assigner, SelectorResolver* resolver,
                NodeLoaderListener* listener);
    ~SceneReader() override;

    // Reads the file through the shared file utility (kept in the scene-file cache, by
    // name); the extension is appended when the name has none. The root is autoreleased;
    // null when there is none. The root's parent size defaults to the window's.
    Node* readNodeGraphFromFile(const char* fileName, Ref* owner = nullptr);
    Node* readNodeGraphFromFile(const char* fileName, Ref* owner, const Size& parentSize);
    // The same from bytes in memory; name is what log lines call the data.
    Node* readNodeGraphFromData(const unsigned char* data, size_t size, Ref* owner, const Size& parentSize,
                                const char* name = "data");

    NodeLoaderLibrary* getNodeLoaderLibrary() const { return m_library; }
    Ref* getOwner() const { return m_owner; }
    // The first node made by the present read.
    Node* getRootNode() const { return m_root; }

    // For loaders: the size percent values refer to (the parent's, or the root's parent
    // size).
    Size parentSizeOf(Node* parent) const;
    // Reads an embedded scene file for a node: its member variables go to the same owner,
    // its nodes are not reported to the listener. Null when it cannot be read (or includes
    // itself, or nests too deep).
    Node* readSubFile(const std::string& fileName, Node* node);
    // The object a block property's target names, and its selector resolved on it.
    Ref* targetObject(SceneTarget target) const;
    SEL_MenuHandler resolveMenuItemSelector(Ref* target, const char* selectorName) const;
    SEL_ControlHandler resolveControlSelector(Ref* target, const char* selectorName) const;

    // The file name with the scene-file extension when it has none.
    static std::string withExtension(const std::string& fileName);

private:
    Node* readNode(SceneFileStream& stream, Node* parent, int depth, bool skip);
    void assignMember(SceneTarget target, const std::string& className, const std::string& member, Node* node);
    SelectorResolver* resolverFor(Ref* target) const;

    NodeLoaderLibrary* m_library;
    MemberVariableAssigner* m_assigner;
    SelectorResolver* m_resolver;
    NodeLoaderListener* m_listener;
    Ref* m_owner = nullptr;
    Node* m_root = nullptr;
    Size m_rootParentSize;
    // The files being read, outermost first (a sub-file's reader starts with its parent's).
    std::vector<std::string> m_openFiles;
};

}  // namespace engine

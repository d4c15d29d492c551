/*
 * Builds a node tree from scene-file bytes in one recursive pass: readNode makes each node through
 * the loader of its class, applies its properties, hands it to a member variable and attaches its
 * children. Owner, root and parent size are reader state that each readNodeGraphFromData call
 * overwrites, so a reader handles one graph at a time and a sub-file gets a reader of its own. A
 * malformed stream makes the whole result null, but callbacks already made are not undone.
 */
#include "platform/engine/SceneReader.h"

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/FileDataCache.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/engine/NodeLoader.h"
#include "platform/engine/NodeLoaderLibrary.h"
#include "platform/engine/SceneFileStream.h"
#include "platform/engine/SceneProperty.h"

namespace engine {

// Only the library is retained. The assigner, resolver and listener are kept as plain pointers and
// must outlive the reader.
SceneReader::SceneReader(NodeLoaderLibrary* library, MemberVariableAssigner* assigner, SelectorResolver* resolver,
                         NodeLoaderListener* listener)
    : m_library(library), m_assigner(assigner), m_resolver(resolver), m_listener(listener) {
    if (m_library) m_library->retain();
}

SceneReader::~SceneReader() { safeRelease(m_library); }

std::string SceneReader::withExtension(const std::string& fileName) {
    size_t slash = fileName.find_last_of('/');
    size_t dot = fileName.find_last_of('.');
    // A dot counts only after the last slash: "ui.v2/menu" becomes "ui.v2/menu.scn", while
    // "menu.scn" stays as it is.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExtension ? fileName : fileName + kSceneFileExtension;
}

Node* SceneReader::readNodeGraphFromFile(const char* fileName, Ref* owner) {
    return readNodeGraphFromFile(fileName, owner, Director::getInstance()->getWinSize());
}

Node* SceneReader::readNodeGraphFromFile(const char* fileName, Ref* owner, const Size& parentSize) {
    std::string path = withExtension(fileName ? fileName : "");
    const std::vector<unsigned char>* data = FileDataCache::sceneFiles()->dataFor(path);
    if (!data) {
        printLog("scene file '%s' cannot be read", path.c_str());
        return nullptr;
    }
    // The path stays listed while its nodes are read, so that readSubFile can recognise a file
    // that is still open further up.
    m_openFiles.push_back(path);
    Node* root = readNodeGraphFromData(data->data(), data->size(), owner, parentSize, path.c_str());
    m_openFiles.pop_back();
    return root;
}

Node* SceneReader::readNodeGraphFromData(const unsigned char* data, size_t size, Ref* owner, const Size& parentSize,
                                         const char* name) {
    m_owner = owner;
    // Cleared so that the first node made in this read becomes the root.
    m_root = nullptr;
    m_rootParentSize = parentSize;
    SceneFileStream stream(data, size);
    uint8_t version = 0;
    Node* root = nullptr;
    if (stream.readBytes(kSceneFileMagic, sizeof kSceneFileMagic) && stream.readByte(version)) {
        if (version != kSceneFileVersion)
            stream.fail("unknown version");
        else
            root = readNode(stream, nullptr, 0, false);
    }
    if (!stream.failed() && !stream.atEnd()) stream.fail("data after the root node");
    // A partly built tree needs no cleanup here, since its nodes are autoreleased. A root class
    // without a loader is no stream error: the data is read to the end and the result is null.
    if (stream.failed()) {
        printLog("scene file '%s': %s at byte %zu", name, stream.error().c_str(), stream.position());
        return nullptr;
    }
    return root;
}

Size SceneReader::parentSizeOf(Node* parent) const { return parent ? parent->getContentSize() : m_rootParentSize; }

Node* SceneReader::readSubFile(const std::string& fileName, Node* node) {
    std::string path = withExtension(fileName);
    // The comparison is by text after the extension was added, so two spellings of one path count
    // as different files; the depth limit below still ends such a loop.
    if (std::find(m_openFiles.begin(), m_openFiles.end(), path) != m_openFiles.end()) {
        printLog("scene file '%s' includes itself", path.c_str());
        return nullptr;
    }
    // The outermost file counts too: with 16 files open, a seventeenth is refused.
    if (m_openFiles.size() >= static_cast<size_t>(kSceneMaxSubFileDepth)) {
        printLog("scene file '%s' nests too deep", path.c_str());
        return nullptr;
    }
    // A separate reader keeps this one's root, owner and parent size intact while the sub-file is
    // read. It gets no listener, so only nodes that are listeners themselves hear about loading
    // there. Percent values of the sub-file's root refer to the including node's content size.
    auto* reader = new SceneReader(m_library, m_assigner, m_resolver, nullptr);
    reader->m_openFiles = m_openFiles;
    Node* root = reader->readNodeGraphFromFile(path.c_str(), m_owner, parentSizeOf(node));
    reader->release();
    return root;
}

// Gives null for a root that is not made yet or an owner that was not passed; the callers here
// then assign or resolve nothing.
Ref* SceneReader::targetObject(SceneTarget target) const {
    switch (target) {
    case SceneTarget::Root:
        return m_root;
    case SceneTarget::Owner:
        return m_owner;
    case SceneTarget::None:
        break;
    }
    return nullptr;
}

SelectorResolver* SceneReader::resolverFor(Ref* target) const {
    // A target that resolves selectors itself takes precedence. If it answers null, the shared
    // resolver is not asked as a second choice.
    if (auto* own = dynamic_cast<SelectorResolver*>(target)) return own;
    return m_resolver;
}

SEL_MenuHandler SceneReader::resolveMenuItemSelector(Ref* target, const char* selectorName) const {
    if (!target || !selectorName || !*selectorName) return nullptr;
    SelectorResolver* resolver = resolverFor(target);
    return resolver ? resolver->onResolveMenuItemSelector(target, selectorName) : nullptr;
}

SEL_ControlHandler SceneReader::resolveControlSelector(Ref* target, const char* selectorName) const {
    if (!target || !selectorName || !*selectorName) return nullptr;
    SelectorResolver* resolver = resolverFor(target);
    return resolver ? resolver->onResolveControlSelector(target, selectorName) : nullptr;
}

void SceneReader::assignMember(SceneTarget target, const std::string& className, const std::string& member,
                               Node* node) {
    Ref* object = targetObject(target);
    if (!object || member.empty()) return;
    auto* own = dynamic_cast<MemberVariableAssigner*>(object);
    // The object is asked first, and true means it took the node. Otherwise the shared assigner
    // gets its turn, unless it is that same object, which would be asked twice.
    if (own && own->onAssignMemberVariable(object, className.c_str(), member.c_str(), node)) return;
    if (m_assigner && m_assigner != own) m_assigner->onAssignMemberVariable(object, className.c_str(), member.c_str(), node);
}

// skip: read the node's data without making anything (its class has no loader, or the
// loader of an ancestor made no node).
Node* SceneReader::readNode(SceneFileStream& stream, Node* parent, int depth, bool skip) {
    // Bounds the recursion: the root has depth 0, so depth 127 is the deepest level read.
    if (depth >= kSceneMaxNodeDepth) {
        stream.fail("nodes nest too deep");
        return nullptr;
    }
    std::string className, member;
    uint8_t target = 0;
    if (!stream.readString(className) || !stream.readByte(target) || !stream.readString(member)) return nullptr;
    // Checked before the node is made, so the later cast to SceneTarget yields one of its named
    // values.
    if (target > static_cast<uint8_t>(SceneTarget::Owner)) {
        stream.fail("unknown member target");
        return nullptr;
    }

    NodeLoader* loader = nullptr;
    Node* node = nullptr;
    if (!skip) {
        loader = m_library ? m_library->getNodeLoader(className) : nullptr;
        // A missing loader is logged but does not fail the stream. The node's data is still read
        // below, to bring the cursor to the next sibling.
        if (!loader)
            printLog("scene file: no loader for class '%s'", className.c_str());
        else
            node = loader->createNode(parent, this);  // autoreleased
        // Set before the properties are applied, so that a selector on the root node can already
        // name the root as its target.
        if (node && !m_root) m_root = node;
    }

    uint32_t count = 0;
    if (stream.readItemCount(count)) {
        for (uint32_t i = 0; i < count && !stream.failed(); ++i) {
            SceneProperty property;
            // The property is read even without a node, and only then is the node tested, so
            // skipped nodes consume exactly their own bytes.
            if (readSceneProperty(stream, property) && node) loader->applyProperty(node, parent, property, this);
        }
    }
    if (stream.readItemCount(count)) {
        for (uint32_t i = 0; i < count && !stream.failed(); ++i) {
            std::string name;
            SceneCustomValue value;
            // Name and value are both read before the test for a node, for the same reason.
            if (!stream.readString(name) || !readSceneCustomValue(stream, value) || !node) continue;
            auto* own = dynamic_cast<MemberVariableAssigner*>(node);
            if (own && own->onAssignCustomProperty(node, name.c_str(), value)) continue;
            if (m_assigner && m_assigner != own) m_assigner->onAssignCustomProperty(node, name.c_str(), value);
        }
    }
    // Comes after the node's own values and before its children, so members are assigned from the
    // root downwards.
    if (node && !stream.failed()) assignMember(static_cast<SceneTarget>(target), className, member, node);
    if (stream.readItemCount(count)) {
        for (uint32_t i = 0; i < count && !stream.failed(); ++i) {
            // Without a node the whole subtree is read in skip mode and gives null, so the
            // addChild below never runs on a null node.
            Node* child = readNode(stream, node, depth + 1, !node);
            // The child's subtree and properties are complete by now, so its z-order and tag are
            // the ones from the file. Until this call it is not attached, which is why loaders get
            // the parent as an argument.
            if (child) node->addChild(child, child->getZOrder(), child->getTag());
        }
    }

    // Children report before their parent, and before they are attached to it. A node that is a
    // listener itself is told in place of the shared listener.
    if (node && !stream.failed()) {
        if (auto* own = dynamic_cast<NodeLoaderListener*>(node))
            own->onNodeLoaded(node, loader);
        else if (m_listener)
            m_listener->onNodeLoaded(node, loader);
    }
    // After a failure each level returns null, so no further node is attached on the way up.
    return stream.failed() ? nullptr : node;
}

}  // namespace engine

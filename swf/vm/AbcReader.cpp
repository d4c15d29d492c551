// Reading a bytecode block: the constant pool, the method, metadata, instance, class and
// script records and the method bodies, each checked as it is read; then, for a block
// that read whole, the global names, the script slot maps and the class registration.

#include "swf/core/Log.h"
#include "swf/core/MemBuf.h"
#include "swf/core/Stream.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASClassManager.h"
#include "swf/vm/AbcCursor.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/MetadataInfo.h"

namespace swf {

namespace {

// The smallest encodings of the block's records, which bound their counts.
constexpr int kMinMethodBytes = 4;    // parameter count, return type, name, flags
// Each field is counted at its shortest, one byte, so these are lower bounds and a well-formed
// count passes them. Ten instance records, for example, need at least 60 bytes.
constexpr int kMinMetadataBytes = 2;  // name, item count
constexpr int kMinInstanceBytes = 6;  // name, super name, flags, interfaces, initialiser, traits
constexpr int kMinScriptBytes = 2;    // initialiser, traits
constexpr int kMinBodyBytes = 8;      // method, four limits, code length, exceptions, traits

// A pool count: the entries 1 to count - 1 follow, each at least `minEntryBytes` long.
int readPoolCount(AbcCursor& cursor, int minEntryBytes, const char* what) {
    const int count = cursor.readU30();
    if (cursor.failed()) return 0;
    // Counts 0 and 1 both mean that no entry follows. Dividing the bytes left, rather than
    // multiplying the count, keeps a huge count from overflowing: with 31 bytes left and 8 per
    // double, 31 / 8 = 3, so a count of 4 (three entries) passes and 5 is refused.
    if (count < 0 || (count > 1 && count - 1 > cursor.remaining() / minEntryBytes)) {
        cursor.fail(what);
        return 0;
    }
    return count;
}

// FNV-1a over the bytes, then the length.
uint64_t contentKey(const unsigned char* data, int size) {
    uint64_t h = 14695981039346656037ull;
    // The unsigned product wraps modulo 2^64, which the hash relies on. With null data the loop is
    // skipped and the key depends on the size alone.
    for (int i = 0; data && i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return (h ^ static_cast<uint64_t>(size)) * 1099511628211ull;
}

}  // namespace

bool abc_def::read(Stream* stream, Player* methodPlayer) {
    if (!stream) return false;
    const int end = stream->getTagEndPosition();
    stream->align();
    const int start = stream->getPosition();
    // The start is taken after align(), which may have moved the position past the tag's end; the
    // resize below would then get a negative size.
    if (end < 0 || end < start) {
        logError("error: ABC block '%s' refused: it is not inside a tag\n", m_name.c_str());
        return false;
    }
    MemBuf bytes;
    bytes.resize(end - start);
    stream->readBytes(bytes.data(), bytes.size());
    return read(bytes.data(), bytes.size(), methodPlayer);
}

bool abc_def::read(const unsigned char* data, int size, Player* methodPlayer) {
    // An object that is read a second time first gives up the classes and tables of its earlier
    // block, so records of two blocks do not mix.
    clear();
    m_contentKey = contentKey(data, size);
    AbcCursor cursor(data, size);
    // A missing player is recorded as a cursor failure, so it takes the same path as malformed
    // bytes: readBlock returns false and refuse() logs the reason.
    if (!getClassManager()) cursor.fail("a block without a player");
    if (!readBlock(cursor, methodPlayer)) {
        refuse(cursor);
        return false;
    }
    // From here on nothing can refuse the block, so effects outside it start only now. The global
    // names come first because the script name map is built from them, and the method owners come
    // last, once the classes are registered and the duplicates cleared.
    createGlobalStringRemapping();
    for (const smart_ptr<script_info>& script : m_scripts) initializeObjectInfo(script.get_ptr(), script.get_ptr());
    registerClasses();
    clearUnusedClasses();
    assignMethodsToScripts();
    return true;
}

void abc_def::refuse(const AbcCursor& cursor) {
    // The reason and position live in the cursor, not in the block, so they are logged first and
    // the partly filled tables are emptied afterwards.
    logError("error: ABC block '%s' refused: %s at byte %d\n", m_name.c_str(), cursor.failure(),
             cursor.failurePosition());
    clear();
}

void abc_def::clear() {
    array<smart_ptr<ASObject>> dropped;
    // This runs while the instance records and the class table are still filled. The classes stay
    // held in `dropped` until every table below has let go of its references, and only then does
    // releaseDropped() deal with them.
    unregisterClasses(dropped);
    m_ints.resize(0);
    m_uints.resize(0);
    m_doubles.resize(0);
    m_strings.resize(0);
    m_namespaces.resize(0);
    m_namespaceSets.resize(0);
    m_multinames.resize(0);
    m_globalNames.resize(0);
    m_methods.resize(0);
    m_metadata.resize(0);
    m_instances.resize(0);
    m_classes.resize(0);
    m_scripts.resize(0);
    m_duplicateClasses.resize(0);
    m_scriptGlobals.resize(0);
    m_scriptsStarted.resize(0);
    m_methodScripts.resize(0);
    m_nameScripts.clear();
    m_classCount = 0;
    releaseDropped(dropped);
}

// The sections have no directory and follow one another, so this order is the layout itself. It
// also lets each section check its indices against tables already read. Each loop stops at the
// first cursor failure, and the final return reports it.
bool abc_def::readBlock(AbcCursor& cursor, Player* methodPlayer) {
    cursor.readU16();  // minor version
    cursor.readU16();  // major version
    if (!read_cpool(cursor)) return false;

    const int methods = cursor.readCount(kMinMethodBytes, "a method count past the end");
    m_methods.reserve(methods);
    for (int i = 0; i < methods && !cursor.failed(); ++i) {
        smart_ptr<AS3Function> method = new AS3Function(this, i, methodPlayer);
        // The method enters the table before its own read, so its index already resolves during
        // it; the other records are appended after theirs.
        m_methods.push_back(method);
        method->read(cursor);
    }

    const int metadata = cursor.readCount(kMinMetadataBytes, "a metadata count past the end");
    for (int i = 0; i < metadata && !cursor.failed(); ++i) {
        smart_ptr<metadata_info> entry = new metadata_info();
        entry->read(cursor, *this);
        m_metadata.push_back(entry);
    }

    const int classes = cursor.readCount(kMinInstanceBytes, "a class count past the end");
    // Set before any record is read, since m_instances and m_classes are still filling while their
    // traits are parsed and cannot give the final number.
    m_classCount = classes;
    for (int i = 0; i < classes && !cursor.failed(); ++i) {
        smart_ptr<instance_info> instance = new instance_info(i);
        instance->setBlock(this);
        instance->read(cursor, *this);
        m_instances.push_back(instance);
    }
    // The static halves have no count of their own: there is one per instance record, in the same
    // order, so index i names both halves of one class.
    for (int i = 0; i < classes && !cursor.failed(); ++i) {
        smart_ptr<class_info> statics = new class_info();
        statics->setBlock(this);
        statics->read(cursor, *this);
        m_classes.push_back(statics);
    }

    const int scripts = cursor.readCount(kMinScriptBytes, "a script count past the end");
    for (int i = 0; i < scripts && !cursor.failed(); ++i) {
        smart_ptr<script_info> script = new script_info();
        script->setBlock(this);
        script->read(cursor, *this);
        m_scripts.push_back(script);
    }

    const int bodies = cursor.readCount(kMinBodyBytes, "a method body count past the end");
    for (int i = 0; i < bodies && !cursor.failed(); ++i) {
        // Bodies name their method, so they may come in any order and be fewer than the methods.
        const int index = cursor.readIndex(m_methods.size(), false, "a method body past the method table");
        // After a failure the index must not be used on the method table, and the loop condition
        // is tested only after this round.
        if (cursor.failed()) break;
        m_methods[index]->readBody(cursor);
    }
    return !cursor.failed();
}

bool abc_def::read_cpool(AbcCursor& cursor) {
    int count = readPoolCount(cursor, 1, "an integer count past the end");
    m_ints.resize(count);
    for (int i = 1; i < count && !cursor.failed(); ++i) m_ints[i] = cursor.readU30();
    // Entry 0 is not in the bytes and is filled in here. A count of 3 thus reads two numbers, into
    // entries 1 and 2, while a count of 0 leaves the pool empty with no entry to write.
    if (count > 0) m_ints[0] = 0;

    count = readPoolCount(cursor, 1, "an unsigned integer count past the end");
    m_uints.resize(count);
    // The cast keeps the bits, so a value that arrives as -1 is stored as 4294967295.
    for (int i = 1; i < count && !cursor.failed(); ++i) m_uints[i] = static_cast<uint32_t>(cursor.readU30());
    if (count > 0) m_uints[0] = 0;

    count = readPoolCount(cursor, 8, "a double count past the end");
    m_doubles.resize(count);
    for (int i = 1; i < count && !cursor.failed(); ++i) m_doubles[i] = cursor.readD64();
    if (count > 0) m_doubles[0] = 0.0;

    count = readPoolCount(cursor, 1, "a string count past the end");
    m_strings.resize(count);
    for (int i = 1; i < count && !cursor.failed(); ++i) cursor.readString(&m_strings[i]);

    count = readPoolCount(cursor, 2, "a namespace count past the end");
    m_namespaces.resize(count);
    for (int i = 1; i < count && !cursor.failed(); ++i) {
        m_namespaces[i].m_kind = cursor.readU8();
        m_namespaces[i].m_name = cursor.readIndex(m_strings.size(), true, "a namespace name past the string pool");
    }

    count = readPoolCount(cursor, 1, "a namespace set count past the end");
    m_namespaceSets.resize(count);
    for (int i = 1; i < count && !cursor.failed(); ++i) {
        const int size = cursor.readCount(1, "a namespace set size past the end");
        array<int>& set = m_namespaceSets[i];
        for (int j = 0; j < size && !cursor.failed(); ++j)
            set.push_back(cursor.readIndex(m_namespaces.size(), true, "a namespace set entry past the pool"));
    }

    count = readPoolCount(cursor, 1, "a multiname count past the end");
    m_multinames.resize(count);
    for (int i = 1; i < count && !cursor.failed(); ++i) readMultiname(cursor, m_multinames[i]);
    // Type names are checked only when the pool read whole; after a failure the later entries
    // still hold their defaults.
    return !cursor.failed() && checkTypeNames(cursor);
}

bool abc_def::readMultiname(AbcCursor& cursor, multiname& name) {
    const int strings = m_strings.size();
    const int namespaces = m_namespaces.size();
    const int sets = m_namespaceSets.size();
    name.m_kind = cursor.readU8();
    // Fields that a kind does not carry keep their default 0. The operand order differs by kind: a
    // QName has its namespace before its name, a Multiname its name before its set. The RTQNameL
    // kinds have no operands, as both parts come from the stack at run time.
    switch (name.m_kind) {
    case multiname::QName:
    case multiname::QNameA:
        name.m_ns = cursor.readIndex(namespaces, true, "a multiname namespace past the pool");
        name.m_name = cursor.readIndex(strings, true, "a multiname name past the string pool");
        break;
    case multiname::RTQName:
    case multiname::RTQNameA:
        name.m_name = cursor.readIndex(strings, true, "a multiname name past the string pool");
        break;
    case multiname::RTQNameL:
    case multiname::RTQNameLA:
        break;
    case multiname::Multiname:
    case multiname::MultinameA:
        name.m_name = cursor.readIndex(strings, true, "a multiname name past the string pool");
        name.m_nsSet = cursor.readIndex(sets, true, "a multiname namespace set past the pool");
        break;
    case multiname::MultinameL:
    case multiname::MultinameLA:
        name.m_nsSet = cursor.readIndex(sets, true, "a multiname namespace set past the pool");
        break;
    case multiname::TypeName: {
        // Checked once the whole pool is read: the names may come later in it.
        name.m_typeBase = cursor.readU30();
        const int parameters = cursor.readCount(1, "a type parameter count past the end");
        for (int i = 0; i < parameters && !cursor.failed(); ++i) name.m_typeParameters.push_back(cursor.readU30());
        break;
    }
    default:
        // The length of an entry follows from its kind, so after an unknown one the start of the
        // next entry cannot be found and reading has to stop.
        cursor.fail("an unknown multiname kind");
        break;
    }
    return !cursor.failed();
}

bool abc_def::checkTypeNames(AbcCursor& cursor) {
    const int count = m_multinames.size();
    for (int i = 1; i < count; ++i) {
        multiname& name = m_multinames[i];
        if (name.m_kind != multiname::TypeName) continue;
        if (!cursor.checkIndex(name.m_typeBase, count, false, "a type name past the multiname pool")) return false;
        for (int parameter : name.m_typeParameters) {
            if (!cursor.checkIndex(parameter, count, true, "a type parameter past the multiname pool")) return false;
        }
        const multiname& base = m_multinames[name.m_typeBase];
        // A base that is itself a type name may not have received its own name yet, so nothing is
        // copied and this entry keeps namespace and name 0. Otherwise, if entry 3 has base 7, a
        // QName with namespace 2 and name 5, entry 3 takes 2 and 5 as well.
        if (base.m_kind == multiname::TypeName) continue;
        name.m_ns = base.m_ns;
        name.m_name = base.m_name;
    }
    return true;
}

}  // namespace swf

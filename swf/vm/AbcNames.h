#pragma once
// The name records of an ActionScript 3 bytecode block's constant pool, and the kinds the
// block's layout gives constants, namespaces and multinames.

#include "swf/core/Array.h"
#include "swf/core/Hash.h"

namespace swf {

// Constant kinds of default values (trait values, optional parameters).
struct constant {
    enum kind : int {
        Undefined = 0x00,
        Utf8 = 0x01,
        Int = 0x03,
        UInt = 0x04,
        PrivateNs = 0x05,
        Double = 0x06,
        Namespace = 0x08,
        False = 0x0A,
        True = 0x0B,
        Null = 0x0C,
        PackageNamespace = 0x16,
        PackageInternalNs = 0x17,
        ProtectedNamespace = 0x18,
        ExplicitNamespace = 0x19,
        StaticProtectedNs = 0x1A,
    };
};

// One namespace of the pool: its kind (the constant kinds 0x05, 0x08, 0x16 to 0x1A) and
// its name (a string index). A private namespace (0x05) gives each of its member names a
// global string of its own, kept in its private-name map (string index to global index).
struct namespac {
    int m_kind = 0;
    int m_name = 0;
    hash<int, int> m_privateNames;
};

// One multiname of the pool. For Multiname and MultinameA the namespace stays 0 after
// reading and later caches the namespace of the set that a class lookup resolved; for
// MultinameL and MultinameLA it is a position within the namespace set. A TypeName keeps
// its base name and parameters (multiname indices) and takes the base's namespace and
// name.
struct multiname {
    enum kind {
        QName = 0x07,
        QNameA = 0x0D,
        RTQName = 0x0F,
        RTQNameA = 0x10,
        RTQNameL = 0x11,
        RTQNameLA = 0x12,
        Multiname = 0x09,
        MultinameA = 0x0E,
        MultinameL = 0x1B,
        MultinameLA = 0x1C,
        TypeName = 0x1D,
    };

    int m_kind = 0;
    int m_ns = 0;
    int m_nsSet = 0;
    int m_name = 0;
    int m_typeBase = 0;
    array<int> m_typeParameters;
};

}  // namespace swf

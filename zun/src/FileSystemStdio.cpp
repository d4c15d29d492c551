/*
 * Supplies the file system that GetInstance creates; its constructor overwrites the shared hook
 * table, replacing hooks set earlier.
 */
#include "zun/src/FileSystemStdio.h"

#include "zun/src/StdIOHooks.h"

namespace zun {

FileSystemStdio::FileSystemStdio() { m_IOFunc = StdIOHooks(); }

FileSystemStdio::~FileSystemStdio() = default;

FileSystemInterface* ZunNewFileSystem() { return new FileSystemStdio(); }

}  // namespace zun

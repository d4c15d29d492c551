#pragma once
// The default file system: constructing it installs the standard I/O hooks.

#include "zun/src/FileSystemInterface.h"

namespace zun {

class FileSystemStdio : public FileSystemInterface {
public:
    FileSystemStdio();
    ~FileSystemStdio() override;
};

}  // namespace zun

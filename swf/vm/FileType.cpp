/*
 * Compares the last four characters of the name with the two known endings, so anything after the
 * extension, such as a query, gives unknown.
 */
#include "swf/vm/FileType.h"

#include <cstring>

#include "swf/core/String.h"

namespace swf {

int get_file_type(const char* url) {
    if (!url) return FILE_TYPE_UNKNOWN;
    const size_t length = std::strlen(url);
    if (length <= 4) return FILE_TYPE_UNKNOWN;
    const char* extension = url + length - 4;
    if (String::stricmp(extension, ".swf") == 0) return FILE_TYPE_SWF;
    if (String::stricmp(extension, ".jpg") == 0) return FILE_TYPE_JPG;
    return FILE_TYPE_UNKNOWN;
}

}  // namespace swf

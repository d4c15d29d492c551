/*
 * Decodes JPEG data from a File row by row, turning the library's fatal errors into false or null
 * answers. The library pulls its bytes through the callbacks of rw_source; input_impl owns that
 * source and the decompressor. A fatal error is logged and jumps back to the setjmp of the method
 * that called the library, where recover resets the decoder. The normal order is a header,
 * start_image, read_scanline for the rows, then finish_image, after which start_image can take the
 * next image.
 */
#include "swf/core/JpegInput.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "swf/core/Image.h"
#include "swf/core/Log.h"
#include "swf/runtime/File.h"

namespace swf {
namespace jpeg {

namespace {

constexpr int kSourceBufferSize = 4096;

// The library's error manager with a way back out of a fatal error.
struct ErrorManager {
    // Must stay the first member: leave casts the library's jpeg_error_mgr pointer back to
    // ErrorManager.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// The data source over a player File.
struct rw_source {
    SWF_PLAYER_ALLOCATED

    jpeg_source_mgr pub;
    File* in;
    int end;
    // True until the first fill after initSource; only that fill may report an empty stream or
    // repair the markers.
    bool startOfFile;
    JOCTET buffer[kSourceBufferSize];
};

rw_source* source(j_decompress_ptr info) { return reinterpret_cast<rw_source*>(info->src); }

[[noreturn]] void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

// The library's messages (fatal errors and warnings) go to the player log.
void outputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    logError("jpeg: %s\n", text);
}

void errorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    leave(info);
}

// The library calls this as it begins each header, which arms the empty-stream check again and so
// lets readHeaderUntilImage end when no data is left.
void initSource(j_decompress_ptr info) { source(info)->startOfFile = true; }

boolean fillInputBuffer(j_decompress_ptr info) {
    rw_source* src = source(info);
    int want = kSourceBufferSize;
    if (src->end >= 0) {
        const int left = src->end - src->in->tell();
        want = left < 0 ? 0 : (left < want ? left : want);
    }
    int got = want > 0 ? src->in->read(src->buffer, want) : 0;
    if (got <= 0) {
        if (src->startOfFile) {
            logError("empty jpeg source stream.\n");
            leave(reinterpret_cast<j_common_ptr>(info));
        }
        // An inserted end of image lets the library end cleanly.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        // FF D9 FF D8 becomes FF D8 FF D9; testing got first keeps stale buffer bytes out of the
        // comparison.
        got = 2;
    } else if (src->startOfFile && got >= 4 && src->buffer[0] == 0xFF && src->buffer[1] == JPEG_EOI &&
               src->buffer[2] == 0xFF && src->buffer[3] == 0xD8) {
        // SWF data often starts with an end marker before the start marker: as an empty
        // tables-only segment, the real image follows it.
        src->buffer[1] = 0xD8;
        src->buffer[3] = JPEG_EOI;
    }
    src->startOfFile = false;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(got);
    // Never FALSE, so the library does not suspend and its suspension results need no handling.
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count) {
    rw_source* src = source(info);
    if (count <= 0) return;
    // Skipping 5000 bytes with 1000 buffered carries 4000 into a fresh block; a full one then has
    // 96 left.
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        fillInputBuffer(info);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

class input_impl : public input {
public:
    input_impl(File* in, int end) {
        m_info.err = jpeg_std_error(&m_error.pub);
        m_error.pub.error_exit = errorExit;
        m_error.pub.output_message = outputMessage;
        if (setjmp(m_error.jump)) return;  // the library could not set itself up
        jpeg_create_decompress(&m_info);
        m_created = true;

        m_source = new rw_source;
        m_source->in = in;
        m_source->end = end;
        m_source->startOfFile = true;
        m_source->pub.init_source = initSource;
        m_source->pub.fill_input_buffer = fillInputBuffer;
        m_source->pub.skip_input_data = skipInputData;
        m_source->pub.resync_to_restart = jpeg_resync_to_restart;
        m_source->pub.term_source = termSource;
        m_source->pub.next_input_byte = nullptr;
        m_source->pub.bytes_in_buffer = 0;
        m_info.src = &m_source->pub;
    }

    ~input_impl() override {
        if (m_started) jpeg_abort_decompress(&m_info);
        if (m_created) jpeg_destroy_decompress(&m_info);
        delete m_source;
    }

    bool isCreated() const { return m_created; }

    // One header segment; an image header is kept for start_image.
    bool readOneHeader() {
        // Each method that may fail sets its own jump target, since one set in a method that has
        // returned is no longer valid.
        if (setjmp(m_error.jump)) return recover();
        // FALSE accepts a segment holding tables alone; m_headerPending is then false and
        // start_image reads on to the image header.
        m_headerPending = jpeg_read_header(&m_info, FALSE) == JPEG_HEADER_OK;
        return true;
    }

    // The source reads ahead in blocks, so leftover bytes of an earlier read would otherwise be
    // decoded as the start of the next image.
    void discard_partial_buffer() override {
        m_source->pub.next_input_byte = nullptr;
        m_source->pub.bytes_in_buffer = 0;
    }

    bool start_image() override {
        if (m_started) finish_image();
        if (!m_headerPending && !readHeaderUntilImage()) return false;
        m_headerPending = false;
        // Checked before startDecompress, where the library allocates its working memory for the
        // image.
        if (!ImageBase::isAcceptableSize(m_info.image_width, m_info.image_height)) {
            logError("jpeg: an image of %u x %u pixels is too large\n", unsigned(m_info.image_width),
                     unsigned(m_info.image_height));
            return recover();
        }
        if (m_info.jpeg_color_space == JCS_GRAYSCALE || m_info.jpeg_color_space == JCS_YCbCr ||
            m_info.jpeg_color_space == JCS_RGB)
            m_info.out_color_space = JCS_RGB;
        if (!startDecompress()) return false;
        // A CMYK image, for one, has four components here, while callers supply rows of three
        // bytes a pixel.
        if (m_info.output_components != 3) {
            logError("jpeg: colour space %d cannot be shown\n", int(m_info.jpeg_color_space));
            return recover();
        }
        return true;
    }

    void finish_image() override {
        if (!m_started) return;
        if (setjmp(m_error.jump)) {
            recover();
            return;
        }
        // The library raises a fatal error if rows are still unread; the jump above then resets
        // the decoder through recover.
        jpeg_finish_decompress(&m_info);
        m_started = false;
    }

    int getHeight() const override { return int(m_info.output_height); }
    int getWidth() const override { return int(m_info.output_width); }

    bool read_scanline(unsigned char* row) override {
        if (!m_started) return false;
        if (setjmp(m_error.jump)) return recover();
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&m_info, rows, 1);
        return true;
    }

    // Takes effect at the next fill; bytes already buffered are still used.
    void setSourceEnd(int end) override { m_source->end = end; }

private:
    bool readHeaderUntilImage() {
        if (setjmp(m_error.jump)) return recover();
        while (jpeg_read_header(&m_info, FALSE) != JPEG_HEADER_OK) {
        }
        return true;
    }

    bool startDecompress() {
        if (setjmp(m_error.jump)) return recover();
        jpeg_start_decompress(&m_info);
        m_started = true;
        return true;
    }

    // Back to the state between images: the tables read so far stay.
    bool recover() {
        jpeg_abort_decompress(&m_info);
        m_started = false;
        m_headerPending = false;
        return false;
    }

    jpeg_decompress_struct m_info;
    ErrorManager m_error;
    bool m_created = false;
    bool m_started = false;
    // Set by readOneHeader when it has already read an image header; start_image uses it up.
    bool m_headerPending = false;
    rw_source* m_source = nullptr;
};

}  // namespace

input::~input() = default;

input* input::create(File* in, int end) {
    if (!in) return nullptr;
    input_impl* decoder = new input_impl(in, end);
    if (decoder->isCreated() && decoder->start_image()) return decoder;
    delete decoder;
    return nullptr;
}

input* input::create_swf_jpeg2_header_only(File* in, int end) {
    if (!in) return nullptr;
    input_impl* decoder = new input_impl(in, end);
    if (decoder->isCreated() && decoder->readOneHeader()) return decoder;
    delete decoder;
    return nullptr;
}

}  // namespace jpeg
}  // namespace swf

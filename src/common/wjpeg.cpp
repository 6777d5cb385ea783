#include "common/wjpeg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "common/filekinds.h"
#include "platform/readfile.h"

namespace common {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back into
// decode(), which destroys the decompressor and answers false.
struct ErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf jumpBack;
    bool cancelled = false;
};

[[noreturn]] void errorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jumpBack, 1);
}

// Warnings (corrupt data libjpeg gets past) do not stop the decode and are not printed.
void silentMessage(j_common_ptr) {}

// libjpeg calls its progress monitor for every row group it reads or puts out, also while it
// takes in the scans of a progressive picture: a cancel ends the decode there as an error does.
struct CancelMonitor {
    jpeg_progress_mgr progress{};
    const std::atomic<bool>* cancel = nullptr;
};

void checkCancel(j_common_ptr info) {
    const auto* monitor = reinterpret_cast<CancelMonitor*>(info->progress);
    if (!monitor->cancel || !monitor->cancel->load(std::memory_order_relaxed)) return;
    reinterpret_cast<ErrorManager*>(info->err)->cancelled = true;
    errorExit(info);
}

bool hasJpegSignature(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// The smallest scale whose output still covers the picture fitted into the area; libjpeg rounds a
// scaled side up.
unsigned fittingDenominator(std::uint32_t width, std::uint32_t height, std::int32_t areaWidth,
                            std::int32_t areaHeight) {
    const PictureSize fitted =
        FitPicture({static_cast<int>(width), static_cast<int>(height)}, {areaWidth, areaHeight});
    for (const unsigned denominator : {8u, 4u, 2u}) {
        if ((width + denominator - 1) / denominator >= static_cast<std::uint32_t>(fitted.width) &&
            (height + denominator - 1) / denominator >= static_cast<std::uint32_t>(fitted.height))
            return denominator;
    }
    return 1;
}

// Walks the markers of a JPEG stream as its bytes come, to count the bytes of its scans' coded
// data: only those code pixels. Segments (comments, APPn data with a thumbnail and an end marker
// of its own, tables) are skipped by their lengths, bytes past the end marker are not the
// picture's, and what pads a stream cut off before its end marker codes nothing, so a header's
// claims are measured against what is left. Padding is told in windows of the scans' bytes: a
// window of one byte value over and over (zeros, erased flash, a letter), or one without a single
// control byte (text, in any 8-bit code). The coded data of a picture spreads over every byte
// value, even a smooth sky's some hundred control bytes a window.
class CodedExtent {
public:
    void take(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size && !ended_; ++i) step(data[i]);
    }
    bool ended() const { return ended_; }
    // Of a cut stream, its windows that are no padding, and of its last window, shorter than the
    // others, the bytes up to its last that is not zero.
    std::size_t bytes() const { return ended_ ? coded_ : codedInWindows_ + windowToLastNonZero_; }

private:
    enum class State { Marker, MarkerCode, Length1, Length2, Segment, Entropy, EntropyFF };

    void step(std::uint8_t byte) {
        if (state_ == State::Entropy || state_ == State::EntropyFF) {
            ++coded_;
            window(byte);
        }
        switch (state_) {
            case State::Marker:
                if (byte == 0xFF) state_ = State::MarkerCode;
                break;
            case State::Entropy:
                if (byte == 0xFF) state_ = State::EntropyFF;
                break;
            case State::EntropyFF:
                // A stuffed zero or a restart marker stays inside the scan's data.
                if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) {
                    state_ = State::Entropy;
                } else if (byte != 0xFF) {
                    marker(byte);
                }
                break;
            case State::MarkerCode:
                if (byte != 0xFF) marker(byte);
                break;
            case State::Length1:
                length_ = std::size_t{byte} << 8;
                state_ = State::Length2;
                break;
            case State::Length2:
                length_ |= byte;
                left_ = length_ >= 2 ? length_ - 2 : 0;
                state_ = left_ > 0 ? State::Segment : afterSegment();
                break;
            case State::Segment:
                if (--left_ == 0) state_ = afterSegment();
                break;
        }
    }
    void marker(std::uint8_t code) {
        if (code == 0xD9) {
            ended_ = true;
        } else if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
            state_ = State::Marker;  // markers without a segment
        } else {
            inScanHeader_ = code == 0xDA;
            state_ = State::Length1;
        }
    }
    State afterSegment() const { return inScanHeader_ ? State::Entropy : State::Marker; }

    static constexpr std::size_t windowBytes = 4096;
    static bool isControl(std::uint8_t byte) {
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    }
    void window(std::uint8_t byte) {
        if (windowFill_ == 0) {
            windowFirst_ = byte;
            windowOneValue_ = true;
            windowControls_ = 0;
        }
        windowOneValue_ = windowOneValue_ && byte == windowFirst_;
        if (isControl(byte)) ++windowControls_;
        ++windowFill_;
        if (byte != 0) windowToLastNonZero_ = windowFill_;
        if (windowFill_ < windowBytes) return;
        const bool padding = windowOneValue_ || windowControls_ == 0;
        if (!padding) codedInWindows_ += windowBytes;
        windowFill_ = 0;
        windowToLastNonZero_ = 0;
    }

    State state_ = State::Marker;
    std::size_t coded_ = 0;
    std::size_t codedInWindows_ = 0;
    std::size_t windowFill_ = 0;
    std::size_t windowToLastNonZero_ = 0;
    std::size_t windowControls_ = 0;
    std::uint8_t windowFirst_ = 0;
    bool windowOneValue_ = true;
    std::size_t length_ = 0;
    std::size_t left_ = 0;
    bool inScanHeader_ = false;
    bool ended_ = false;
};

std::size_t codedBytes(const std::uint8_t* data, std::size_t size) {
    CodedExtent extent;
    extent.take(data, size);
    return extent.bytes();
}

// The same for a file, read through once from its start and left at its start again.
std::size_t codedBytes(std::FILE* file) {
    CodedExtent extent;
    std::vector<std::uint8_t> chunk(64 * 1024);
    while (!extent.ended()) {
        const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        if (got == 0) break;
        extent.take(chunk.data(), got);
    }
    std::rewind(file);
    return extent.bytes();
}

// A row of four inks (cyan, magenta, yellow, black) as blue, green and red. Adobe's programs,
// which write nearly every CMYK JPEG, store the inks inverted (255 = no ink) and mark the file so.
void inksToBgr(const std::uint8_t* inks, std::uint8_t* bgr, std::size_t pixels, bool inverted) {
    for (std::size_t p = 0; p < pixels; ++p, inks += 4, bgr += 3) {
        const unsigned k = inverted ? inks[3] : 255u - inks[3];
        const auto light = [&](std::uint8_t ink) {
            const unsigned v = inverted ? ink : 255u - ink;
            return static_cast<std::uint8_t>((v * k + 127) / 255);
        };
        bgr[0] = light(inks[2]);
        bgr[1] = light(inks[1]);
        bgr[2] = light(inks[0]);
    }
}

J_DCT_METHOD dctMethodOf(std::int32_t method) {
    if (method == 2) return JDCT_IFAST;
    if (method == 3) return JDCT_FLOAT;
    return JDCT_ISLOW;
}

// The parts of a decode that live outside the jump: set up before setjmp so that a jump back
// never skips a destructor.
struct DecodeState {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    CancelMonitor monitor{};
    Bitmap picture;
    std::vector<JSAMPROW> rows;
    std::vector<std::uint8_t> inkRow;  // one row of a CMYK picture, before it becomes colours
    std::FILE* file = nullptr;         // closed with the state

    DecodeState() = default;
    DecodeState(const DecodeState&) = delete;
    DecodeState& operator=(const DecodeState&) = delete;
    ~DecodeState() {
        if (file) std::fclose(file);
    }
};

// Sets up a decompressor on the data (or the file, when there is one), reads the header and runs
// work on it; the decompressor is destroyed at the end. A fatal libjpeg error or a cancel jumps
// back here and gives false, so whatever work needs past the jump lives in the state: work holds
// nothing that has a destructor.
template <typename Work>
bool runDecompressor(DecodeState& state, const std::uint8_t* data, std::size_t size, const Work& work) {
    jpeg_decompress_struct& info = state.info;
    info.err = jpeg_std_error(&state.errors.standard);
    state.errors.standard.error_exit = errorExit;
    state.errors.standard.output_message = silentMessage;
    if (setjmp(state.errors.jumpBack) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    state.monitor.progress.progress_monitor = checkCancel;
    info.progress = &state.monitor.progress;
    if (state.file) {
        jpeg_stdio_src(&info, state.file);
    } else {
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    }
    (void)jpeg_read_header(&info, TRUE);
    const bool done = work(info);
    jpeg_destroy_decompress(&info);
    return done;
}

}  // namespace

bool WJpeg::headerFits(std::uint32_t width, std::uint32_t height, std::size_t dataBytes, bool progressive) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels == 0 || pixels > static_cast<std::uint64_t>(maxOutputPixels)) return false;
    return pixels <=
           std::uint64_t{dataBytes} * (progressive ? maxProgressivePixelsPerByte : maxPixelsPerByte);
}

const char* WJpeg::refusalName(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            return "none";
        case Refusal::CannotRead:
            return "cannot-read";
        case Refusal::WrongSignature:
            return "wrong-signature";
        case Refusal::TooLarge:
            return "too-large";
        case Refusal::Damaged:
            return "damaged";
        case Refusal::Cancelled:
            return "cancelled";
    }
    return "damaged";
}

bool WJpeg::decode(const std::uint8_t* data, std::size_t size, std::FILE* file, Bitmap& bitmap) {
    DecodeState state;
    state.file = file;
    refusal = Refusal::WrongSignature;
    if (size == 0 || (!file && !hasJpegSignature(data, size))) return false;
    state.monitor.cancel = cancel;
    // Damaged unless the work finds otherwise; a cancel is told apart at the end.
    refusal = Refusal::Damaged;
    const std::size_t coded = file ? codedBytes(file) : codedBytes(data, size);
    const bool decoded = runDecompressor(state, data, size, [&](jpeg_decompress_struct& info) {
        // Only the header has been read: a picture its coded data cannot hold is refused before a
        // single pixel is decoded or allocated.
        if (!headerFits(info.image_width, info.image_height, coded, jpeg_has_multiple_scans(&info) != 0)) {
            refusal = Refusal::TooLarge;
            return false;
        }

        info.dither_mode = dither ? JDITHER_FS : JDITHER_NONE;
        info.dct_method = dctMethodOf(dctMethod);
        info.scale_num = 1;
        if (fitWidth > 0 && fitHeight > 0) {
            info.scale_denom = fittingDenominator(info.image_width, info.image_height, fitWidth, fitHeight);
        } else {
            info.scale_denom = (scaleDenominator == 2 || scaleDenominator == 4 || scaleDenominator == 8)
                                   ? static_cast<unsigned>(scaleDenominator)
                                   : 1;
        }
        // A CMYK (or YCCK) picture comes out as its four inks, made colours row by row below.
        const bool inks = !grayscale && !quantize &&
                          (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK);
        if (inks) info.out_color_space = JCS_CMYK;
        if (grayscale) info.out_color_space = JCS_GRAYSCALE;
        if (quantize) {
            info.quantize_colors = TRUE;
            info.desired_number_of_colors = 256;
            info.two_pass_quantize = onePassQuantize ? FALSE : TRUE;
        } else if (info.out_color_space == JCS_RGB) {
            // libjpeg-turbo writes the blue-green-red order of the bitmap rows itself.
            info.out_color_space = JCS_EXT_BGR;
        }
        jpeg_calc_output_dimensions(&info);

        int bits = 0;
        if (info.out_color_space == JCS_GRAYSCALE || info.quantize_colors) {
            bits = 8;
        } else if (info.out_color_space == JCS_EXT_BGR || (inks && info.out_color_components == 4)) {
            bits = 24;
        } else {
            refusal = Refusal::Damaged;  // an output the bitmap cannot take
            return false;
        }
        const std::int64_t pixels = static_cast<std::int64_t>(info.output_width) * info.output_height;
        if (pixels <= 0 || pixels > maxOutputPixels) {
            refusal = Refusal::TooLarge;
            return false;
        }

        Bitmap& picture = state.picture;
        picture.width = static_cast<int>(info.output_width);
        picture.height = static_cast<int>(info.output_height);
        picture.bitsPerPixel = bits;
        picture.rowBytes = bmpRowBytes(picture.width, bits);
        picture.pixels.resize(static_cast<std::size_t>(picture.rowBytes) *
                              static_cast<std::size_t>(picture.height));
        const std::size_t dataBytes =
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(bits / 8);
        if (info.density_unit == 2) {  // dots per centimetre
            picture.xPixelsPerMetre = info.X_density * 100;
            picture.yPixelsPerMetre = info.Y_density * 100;
        }
        state.rows.resize(static_cast<std::size_t>(picture.height));
        for (std::size_t r = 0; r < state.rows.size(); ++r) {
            state.rows[r] = picture.pixels.data() + r * static_cast<std::size_t>(picture.rowBytes);
            // The pad bytes at the end of the row.
            std::fill(state.rows[r] + dataBytes, state.rows[r] + picture.rowBytes, std::uint8_t{0});
        }

        (void)jpeg_start_decompress(&info);
        if (inks) state.inkRow.resize(static_cast<std::size_t>(info.output_width) * 4);
        while (info.output_scanline < info.output_height) {
            const JDIMENSION before = info.output_scanline;
            if (inks) {
                JSAMPROW row = state.inkRow.data();
                (void)jpeg_read_scanlines(&info, &row, 1);
                if (info.output_scanline == before) break;
                inksToBgr(row, state.rows[before], info.output_width, info.saw_Adobe_marker != 0);
                continue;
            }
            (void)jpeg_read_scanlines(&info, state.rows.data() + before, info.output_height - before);
            if (info.output_scanline == before) break;  // the memory source never suspends; guard anyway
        }

        if (bits == 8) {
            picture.palette.assign(256, 0);
            if (!info.quantize_colors) {
                for (std::uint32_t i = 0; i < 256; ++i) picture.palette[i] = i << 16 | i << 8 | i;
            } else if (info.actual_number_of_colors > 256) {
                refusal = Refusal::Damaged;
                return false;
            } else {
                for (int i = 0; i < info.actual_number_of_colors; ++i) {
                    const auto at = [&](int component) -> std::uint32_t {
                        return info.colormap[component][i];
                    };
                    const std::size_t entry = static_cast<std::size_t>(i);
                    picture.palette[entry] = info.out_color_components == 3
                                                 ? (at(0) << 16 | at(1) << 8 | at(2))
                                                 : (at(0) << 16 | at(0) << 8 | at(0));
                }
            }
        }
        (void)jpeg_finish_decompress(&info);
        imageWidth = static_cast<std::int32_t>(info.image_width);
        imageHeight = static_cast<std::int32_t>(info.image_height);
        outputWidth = picture.width;
        outputHeight = picture.height;
        return true;
    });
    if (!decoded) {
        if (state.errors.cancelled) refusal = Refusal::Cancelled;
        return false;
    }
    bitmap = std::move(state.picture);
    refusal = Refusal::None;
    return true;
}

bool WJpeg::ReadSize(std::span<const std::uint8_t> buffer, std::int32_t& width, std::int32_t& height) {
    if (buffer.empty()) return false;
    DecodeState state;
    return runDecompressor(state, buffer.data(), buffer.size(), [&](const jpeg_decompress_struct& info) {
        width = static_cast<std::int32_t>(info.image_width);
        height = static_cast<std::int32_t>(info.image_height);
        return true;
    });
}

namespace {

WJpeg::Refusal refusalOf(const platform::ReadResult& read) {
    return read.refusal == platform::ReadRefusal::TooLarge ? WJpeg::Refusal::TooLarge
                                                           : WJpeg::Refusal::CannotRead;
}

}  // namespace

bool WJpeg::DecodeFile(const std::string& path, Bitmap& bitmap, std::int32_t offset, std::int32_t length) {
    refusal = Refusal::CannotRead;
    if (offset < 0 || length < 0) return false;
    if (offset == 0 && length == 0) {
        int fd = -1;
        const platform::ReadResult opened = platform::openRegularFile(path, maxFileBytes, fd);
        if (!opened) {
            refusal = refusalOf(opened);
            return false;
        }
        struct stat info {};
        const off_t size = ::fstat(fd, &info) == 0 ? info.st_size : -1;
        std::FILE* file = size > 0 ? ::fdopen(fd, "rb") : nullptr;
        if (!file) {
            ::close(fd);
            refusal = size == 0 ? Refusal::WrongSignature : Refusal::CannotRead;
            return false;
        }
        // The signature before anything else: a big file of another kind costs three bytes.
        std::uint8_t signature[3] = {};
        const bool jpeg = std::fread(signature, 1, 3, file) == 3 && hasJpegSignature(signature, 3) &&
                          std::fseek(file, 0, SEEK_SET) == 0;
        if (!jpeg) {
            std::fclose(file);
            refusal = Refusal::WrongSignature;
            return false;
        }
        return decode(nullptr, static_cast<std::size_t>(size), file, bitmap);
    }
    std::vector<std::uint8_t> bytes;
    const platform::ReadResult read = platform::readWholeFile(path, maxFileBytes, bytes);
    if (!read) {
        refusal = refusalOf(read);
        return false;
    }
    if (static_cast<std::size_t>(offset) > bytes.size()) return false;
    std::size_t count = bytes.size() - static_cast<std::size_t>(offset);
    if (length > 0 && static_cast<std::size_t>(length) < count) count = static_cast<std::size_t>(length);
    return decode(bytes.data() + offset, count, nullptr, bitmap);
}

bool WJpeg::DecodeBuffer(std::span<const std::uint8_t> buffer, Bitmap& bitmap, std::int32_t offset,
                         std::int32_t length) {
    refusal = Refusal::CannotRead;
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > buffer.size()) return false;
    const std::size_t rest = buffer.size() - static_cast<std::size_t>(offset);
    if (static_cast<std::size_t>(length) > rest) return false;
    const std::size_t count = length == 0 ? rest : static_cast<std::size_t>(length);
    return decode(buffer.data() + offset, count, nullptr, bitmap);
}

}  // namespace common

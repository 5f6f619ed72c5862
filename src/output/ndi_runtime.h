#pragma once

#include <QString>

class QLibrary;

#include <cstdint>

// Our own view of the NDI runtime's C interface: the few functions and the two
// records the sender uses, loaded from the shared library at run time so that
// the program runs (without NDI) where the runtime is not installed.

namespace versalume {
namespace ndi {

// Settings for creating a sender. C layout, fields in the runtime's order.
struct SendCreate {
    const char* p_ndi_name;
    const char* p_groups;                       // nullptr = the default groups
    bool clock_video;
    bool clock_audio;
};

// One video frame. C layout, fields in the runtime's order.
struct VideoFrame {
    int xres;
    int yres;
    uint32_t FourCC;
    int frame_rate_N;
    int frame_rate_D;
    float picture_aspect_ratio;                 // 0 = xres / yres
    int frame_format_type;
    int64_t timecode;
    uint8_t* p_data;
    int line_stride_in_bytes;
    const char* p_metadata;
    int64_t timestamp;
};

// Four characters packed little-endian, the first in the lowest byte.
constexpr uint32_t fourcc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16)
        | (uint32_t(uint8_t(d)) << 24);
}

inline constexpr uint32_t FOURCC_BGRA = fourcc('B', 'G', 'R', 'A');
inline constexpr uint32_t FOURCC_BGRX = fourcc('B', 'G', 'R', 'X');
inline constexpr int FRAME_FORMAT_PROGRESSIVE = 1;
inline constexpr int64_t TIMECODE_SYNTHESIZE = INT64_MAX;

// The loaded runtime. Looked for once per process: first in the folder named
// by NDI_RUNTIME_DIR_V6, then through the system loader.
class Runtime {
public:
    // The runtime, or nullptr when none was found or it lacks a function.
    static const Runtime* get();
    // Why a runtime file that is there could not be used (not a library,
    // another architecture, a missing function), with the loader's reason;
    // empty when no runtime file was found at all.
    static QString load_error();

    // "file name version", e.g. "libndi.so.6 6.1.0".
    QString name() const { return m_name; }

    bool initialize() const;
    void deinitialize() const;
    void* send_create(const SendCreate& settings) const;
    void send_destroy(void* sender) const;
    void send_video(void* sender, const VideoFrame& frame) const;

private:
    using InitializeFn = bool (*)();
    using DestroyFn = void (*)();
    using VersionFn = const char* (*)();
    using SendCreateFn = void* (*)(const SendCreate*);
    using SendDestroyFn = void (*)(void*);
    using SendVideoFn = void (*)(void*, const VideoFrame*);

    static const Runtime* load();

    QLibrary* m_library = nullptr;              // kept loaded for the process's life
    QString m_name;
    InitializeFn m_initialize = nullptr;
    DestroyFn m_destroy = nullptr;
    SendCreateFn m_send_create = nullptr;
    SendDestroyFn m_send_destroy = nullptr;
    SendVideoFn m_send_video = nullptr;
};

} // namespace ndi
} // namespace versalume

/* Control and record interface of the fake NDI runtime used by the tests.
   The fake exports the runtime's functions plus fake_ndi_state(), through
   which a test reads what the sender handed over and makes calls fail. */
#ifndef FAKE_NDI_H
#define FAKE_NDI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { FAKE_NDI_NAME_MAX = 256, FAKE_NDI_LOG_MAX = 4096 };

typedef struct FakeNdiState {
    /* switches, set by the test */
    int fail_initialize;
    int fail_create;

    /* counters */
    int initialize_calls;
    int destroy_calls;
    int create_calls;
    int send_destroy_calls;
    int live_senders;
    int sends;

    /* the last sender created */
    char name[FAKE_NDI_NAME_MAX];
    int groups_null;
    int clock_video;
    int clock_audio;

    /* the last frame sent */
    int xres;
    int yres;
    uint32_t fourcc;
    int frame_rate_n;
    int frame_rate_d;
    float aspect;
    int frame_format_type;
    int64_t timecode;
    int stride;
    int metadata_null;
    uint64_t checksum;          /* fake_ndi_checksum of yres * stride bytes */
    uint8_t first_pixel[4];     /* bytes of the top-left pixel, in memory order */

    /* every frame checked against the size a test declares (0: not checked):
       frames of another size, or whose rows are not 4 * xres bytes apart */
    int expect_xres;
    int expect_yres;
    int wrong_size_frames;

    /* what each send costs, as the real runtime compresses inside the call
       (0: nothing); the send sleeps that long before it returns. Set at
       initialise from FAKE_NDI_SEND_COST_US when that is in the environment */
    int send_cost_us;
    /* the top-left pixel of the first FAKE_NDI_LOG_MAX frames sent, in order;
       sends counts them all */
    uint8_t sent_first_pixels[FAKE_NDI_LOG_MAX][4];
    /* sends that began while another send was still running */
    int overlapping_sends;
    /* while set, every send waits inside the runtime until it is cleared */
    int hold_sends;
    /* sends that have begun and not yet returned */
    int sends_in_progress;
} FakeNdiState;

typedef FakeNdiState* (*FakeNdiStateFn)(void);

/* FNV-1a over the bytes taken eight at a time (as a little-endian 64-bit
   word each; the last few one by one): every byte counts, and a 1080p
   frame costs about a millisecond, so the fake spends on each send what
   send_cost_us says and little more. */
static inline uint64_t fake_ndi_checksum(const uint8_t* bytes, size_t n)
{
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word = 0;
        for (int b = 0; b < 8; ++b)
            word |= (uint64_t)bytes[i + (size_t)b] << (8 * b);
        h ^= word;
        h *= 1099511628211ull;
    }
    for (; i < n; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

#ifdef __cplusplus
}
#endif

#endif

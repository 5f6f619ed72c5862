/* A stand-in for the NDI runtime: the same exported functions, written from
   the runtime's documented C interface, recording what it receives instead of
   putting anything on the network. */
#include "fake_ndi.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef _WIN32
#define EXPORT __declspec(dllexport)
#else
#define EXPORT __attribute__((visibility("default")))
#endif

typedef struct SendCreate {
    const char* p_ndi_name;
    const char* p_groups;
    bool clock_video;
    bool clock_audio;
} SendCreate;

typedef struct VideoFrameV2 {
    int xres;
    int yres;
    uint32_t FourCC;
    int frame_rate_N;
    int frame_rate_D;
    float picture_aspect_ratio;
    int frame_format_type;
    int64_t timecode;
    uint8_t* p_data;
    int line_stride_in_bytes;
    const char* p_metadata;
    int64_t timestamp;
} VideoFrameV2;

static FakeNdiState state;
static int sender_token;

/* Waits out a send's cost; a sleep, so the cost shows as time taken without
   taking a core from the rest of the machine. */
static void spend(int us)
{
    struct timespec t = {us / 1000000, (long)(us % 1000000) * 1000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

EXPORT FakeNdiState* fake_ndi_state(void) { return &state; }

EXPORT bool NDIlib_initialize(void)
{
    /* Benchmarks of a whole program, which cannot reach this state, set the
       cost of a send from outside. */
    const char* cost = getenv("FAKE_NDI_SEND_COST_US");
    if (cost)
        state.send_cost_us = atoi(cost);
    state.initialize_calls++;
    return !state.fail_initialize;
}

EXPORT void NDIlib_destroy(void) { state.destroy_calls++; }

EXPORT const char* NDIlib_version(void) { return "6.0-fake"; }

EXPORT void* NDIlib_send_create(const SendCreate* create)
{
    state.create_calls++;
    if (state.fail_create || !create)
        return NULL;
    strncpy(state.name, create->p_ndi_name ? create->p_ndi_name : "", FAKE_NDI_NAME_MAX - 1);
    state.name[FAKE_NDI_NAME_MAX - 1] = '\0';
    state.groups_null = create->p_groups == NULL;
    state.clock_video = create->clock_video;
    state.clock_audio = create->clock_audio;
    state.live_senders++;
    return &sender_token;
}

EXPORT void NDIlib_send_destroy(void* sender)
{
    state.send_destroy_calls++;
    if (sender == &sender_token)
        state.live_senders--;
}

EXPORT void NDIlib_send_send_video_v2(void* sender, const VideoFrameV2* frame)
{
    if (sender != &sender_token || !frame)
        return;
    if (__atomic_fetch_add(&state.sends_in_progress, 1, __ATOMIC_SEQ_CST) != 0)
        state.overlapping_sends++;
    if (state.send_cost_us > 0)
        spend(state.send_cost_us);
    while (__atomic_load_n(&state.hold_sends, __ATOMIC_SEQ_CST))
        spend(1000);
    state.xres = frame->xres;
    state.yres = frame->yres;
    state.fourcc = frame->FourCC;
    state.frame_rate_n = frame->frame_rate_N;
    state.frame_rate_d = frame->frame_rate_D;
    state.aspect = frame->picture_aspect_ratio;
    state.frame_format_type = frame->frame_format_type;
    state.timecode = frame->timecode;
    state.stride = frame->line_stride_in_bytes;
    state.metadata_null = frame->p_metadata == NULL;
    if ((state.expect_xres && (frame->xres != state.expect_xres || frame->yres != state.expect_yres))
        || frame->line_stride_in_bytes != frame->xres * 4)
        state.wrong_size_frames++;
    /* Reads every byte the frame declares, so a buffer smaller than declared
       shows up under the address sanitizer. */
    const size_t n = (size_t)frame->yres * (size_t)frame->line_stride_in_bytes;
    state.checksum = fake_ndi_checksum(frame->p_data, n);
    if (n >= 4) {
        memcpy(state.first_pixel, frame->p_data, 4);
        if (state.sends < FAKE_NDI_LOG_MAX)
            memcpy(state.sent_first_pixels[state.sends], frame->p_data, 4);
    }
    /* Counted last: a test that sees the count sees the frame's record too. */
    __atomic_fetch_add(&state.sends, 1, __ATOMIC_SEQ_CST);
    __atomic_fetch_sub(&state.sends_in_progress, 1, __ATOMIC_SEQ_CST);
}

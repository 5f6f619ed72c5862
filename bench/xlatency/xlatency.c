/* xlatency: measures the program from outside, as the X server sees it.

     xlatency project RUNS X Y W H TEXT
       RUNS times: types TEXT through XTest (a "%d" in it becomes the run's
       number, 1-based, so each run projects another verse), lets the program
       settle, then presses Enter and waits for the first damage inside the
       rectangle X,Y WxH (a projector monitor). Prints each time and the median.

     xlatency startup RUNS X Y W H -- PROGRAM [ARGS...]
       RUNS times: starts PROGRAM and waits for the first window it maps and
       for the first damage inside the rectangle (the control monitor) after
       that; then ends it. Prints both times per run and their medians.

   Keys go to whatever has the keyboard: with no window manager, the window
   under the pointer, so the pointer is first moved to the rectangle given
   with XLATENCY_POINTER=X,Y (default 200,200). */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static int damage_event;

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int compare(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double median(double* v, int n)
{
    qsort(v, (size_t)n, sizeof *v, compare);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/* Waits up to timeout_ms for an event; 0 when none came. */
static int next_event(XEvent* ev, double deadline)
{
    while (!XPending(dpy)) {
        const double left = deadline - now_ms();
        if (left <= 0)
            return 0;
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, (int)left + 1);
    }
    XNextEvent(dpy, ev);
    return 1;
}

static int inside(const XDamageNotifyEvent* d, int x, int y, int w, int h)
{
    const XRectangle* a = &d->area;
    return a->x < x + w && a->x + a->width > x && a->y < y + h && a->y + a->height > y;
}

/* Drops every event that is already queued or arrives within ms. */
static void drain(Damage damage, double ms)
{
    XEvent ev;
    const double deadline = now_ms() + ms;
    while (next_event(&ev, deadline)) {
    }
    XDamageSubtract(dpy, damage, None, None);
    XSync(dpy, False);
    while (XPending(dpy))
        XNextEvent(dpy, &ev);
}

/* Waits for the first damage inside the rectangle; its time, or -1. */
static double wait_damage(int x, int y, int w, int h, double timeout_ms)
{
    XEvent ev;
    const double deadline = now_ms() + timeout_ms;
    while (next_event(&ev, deadline)) {
        if (ev.type == damage_event + XDamageNotify && inside((XDamageNotifyEvent*)&ev, x, y, w, h))
            return now_ms();
    }
    return -1;
}

static void key(KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XFlush(dpy);
}

static void type_text(const char* text)
{
    for (const char* c = text; *c; ++c) {
        char name[2] = {*c, 0};
        key(*c == ' ' ? XK_space : XStringToKeysym(name));
    }
}

static void point_at_control(void)
{
    int px = 200, py = 200;
    const char* p = getenv("XLATENCY_POINTER");
    if (p)
        sscanf(p, "%d,%d", &px, &py);
    XTestFakeMotionEvent(dpy, -1, px, py, CurrentTime);
    XFlush(dpy);
}

static int project(int runs, int x, int y, int w, int h, const char* pattern, Damage damage)
{
    double* times = calloc((size_t)runs, sizeof *times);
    int got = 0;
    point_at_control();
    for (int i = 1; i <= runs; ++i) {
        char text[256];
        snprintf(text, sizeof text, pattern, i);
        type_text(text);
        drain(damage, 250);
        const double start = now_ms();
        key(XK_Return);
        const double seen = wait_damage(x, y, w, h, 5000);
        if (seen < 0) {
            printf("run %2d: no damage inside %dx%d+%d+%d within 5 s\n", i, w, h, x, y);
            continue;
        }
        times[got++] = seen - start;
        printf("run %2d: %7.2f ms\n", i, seen - start);
        drain(damage, 150);
    }
    if (got)
        printf("Enter to first damage on the projector monitor: median %.2f ms of %d projections\n",
               median(times, got), got);
    free(times);
    return got == runs ? 0 : 1;
}

static int startup(int runs, int x, int y, int w, int h, char** argv, Damage damage)
{
    double* mapped = calloc((size_t)runs, sizeof *mapped);
    double* drawn = calloc((size_t)runs, sizeof *drawn);
    int got = 0;
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    for (int i = 1; i <= runs; ++i) {
        drain(damage, 100);
        const double start = now_ms();
        const pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        double map_at = -1, draw_at = -1;
        XEvent ev;
        const double deadline = start + 20000;
        while ((map_at < 0 || draw_at < 0) && next_event(&ev, deadline)) {
            if (ev.type == MapNotify && map_at < 0)
                map_at = now_ms();
            else if (map_at >= 0 && ev.type == damage_event + XDamageNotify
                     && inside((XDamageNotifyEvent*)&ev, x, y, w, h))
                draw_at = now_ms();
        }
        kill(pid, SIGTERM);
        waitpid(pid, NULL, 0);
        if (map_at < 0 || draw_at < 0) {
            printf("run %2d: no window within 20 s\n", i);
            continue;
        }
        mapped[got] = map_at - start;
        drawn[got] = draw_at - start;
        printf("run %2d: window mapped %7.1f ms, first drawn %7.1f ms\n", i, mapped[got], drawn[got]);
        ++got;
    }
    if (got)
        printf("start-up to window: median %.1f ms mapped, %.1f ms drawn, of %d starts\n",
               median(mapped, got), median(drawn, got), got);
    free(mapped);
    free(drawn);
    return got == runs ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc < 8 || (strcmp(argv[1], "project") && strcmp(argv[1], "startup"))) {
        fprintf(stderr, "usage: xlatency project RUNS X Y W H TEXT\n"
                        "       xlatency startup RUNS X Y W H -- PROGRAM [ARGS...]\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xlatency: cannot open the display\n");
        return 2;
    }
    int error_base, major, minor;
    if (!XDamageQueryExtension(dpy, &damage_event, &error_base)
        || !XTestQueryExtension(dpy, &error_base, &error_base, &major, &minor)) {
        fprintf(stderr, "xlatency: the server lacks DAMAGE or XTEST\n");
        return 2;
    }
    /* Drawing into any window shows up as damage to the root window. */
    const Damage damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
    const int runs = atoi(argv[2]);
    const int x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    int rc;
    if (!strcmp(argv[1], "project")) {
        rc = project(runs, x, y, w, h, argv[7], damage);
    } else {
        if (strcmp(argv[7], "--") || argc < 9) {
            fprintf(stderr, "xlatency startup: give the program after --\n");
            return 2;
        }
        rc = startup(runs, x, y, w, h, argv + 8, damage);
    }
    XDamageDestroy(dpy, damage);
    XCloseDisplay(dpy);
    return rc;
}

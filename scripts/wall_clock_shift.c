// LD_PRELOAD library: shifts a program's wall clock by an offset that can
// change while it runs, as when the system clock is set. Only what reads the
// wall clock through libc moves (clock_gettime of the real-time clocks,
// gettimeofday, time, timespec_get); the monotonic and boot clocks, and
// every timer's deadline, stay as the kernel keeps them.
//
// WALL_CLOCK_SHIFT_FILE names a file of 16 bytes, written before the program
// starts: the offset in nanoseconds and that offset times kCheck (modulo
// 2^64), both 64-bit little-endian. It is mapped shared, so one pwrite of
// both sets the clock at once; the second word tells a read that caught a
// write halfway through. Unset, nothing moves; named but unreadable, the
// program is stopped rather than run unshifted.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static const uint64_t kCheck = 0x9E3779B97F4A7C15u;

static const volatile int64_t* shift;
static int (*real_clock_gettime)(clockid_t, struct timespec*);
static int (*real_gettimeofday)(struct timeval*, void*);
static pthread_once_t once = PTHREAD_ONCE_INIT;

static void set_up(void) {
    real_clock_gettime = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    real_gettimeofday = (int (*)(struct timeval*, void*))dlsym(RTLD_NEXT, "gettimeofday");
    const char* name = getenv("WALL_CLOCK_SHIFT_FILE");
    if (name == NULL || name[0] == '\0') {
        return;
    }
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    void* map = fd < 0 ? MAP_FAILED : mmap(NULL, 16, PROT_READ, MAP_SHARED, fd, 0);
    if (fd >= 0) {
        close(fd);
    }
    if (map == MAP_FAILED) {
        fprintf(stderr, "wall_clock_shift: cannot map %s\n", name);
        abort();
    }
    shift = (const volatile int64_t*)map;
}

static int64_t offset_ns(void) {
    pthread_once(&once, set_up);
    if (shift == NULL) {
        return 0;
    }
    // A write takes microseconds; words that never agree are no offset file.
    for (long tries = 0; tries < 100000000; ++tries) {
        const int64_t offset = shift[0];
        if ((uint64_t)shift[1] == (uint64_t)offset * kCheck) {
            return offset;
        }
    }
    fprintf(stderr, "wall_clock_shift: the offset and its check word disagree\n");
    abort();
}

static void add_ns(struct timespec* ts, int64_t ns) {
    int64_t total = (int64_t)ts->tv_nsec + ns % 1000000000;
    ts->tv_sec += (time_t)(ns / 1000000000 + total / 1000000000);
    total %= 1000000000;
    if (total < 0) {
        total += 1000000000;
        ts->tv_sec -= 1;
    }
    ts->tv_nsec = (long)total;
}

static int is_wall(clockid_t clock) {
    // The clocks that move when the system clock is set.
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE ||
           clock == CLOCK_REALTIME_ALARM || clock == CLOCK_TAI;
}

int clock_gettime(clockid_t clock, struct timespec* ts) {
    const int64_t offset = offset_ns();  // resolves the real function too
    const int result = real_clock_gettime(clock, ts);
    if (result == 0 && is_wall(clock)) {
        add_ns(ts, offset);
    }
    return result;
}

int gettimeofday(struct timeval* restrict tv, void* restrict tz) {
    const int64_t offset = offset_ns();
    const int result = real_gettimeofday(tv, tz);
    if (result == 0) {
        struct timespec ts = {tv->tv_sec, tv->tv_usec * 1000};
        add_ns(&ts, offset);
        tv->tv_sec = ts.tv_sec;
        tv->tv_usec = ts.tv_nsec / 1000;
    }
    return result;
}

time_t time(time_t* out) {
    // time() reads the coarse clock; so does this.
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    if (out != NULL) {
        *out = ts.tv_sec;
    }
    return ts.tv_sec;
}

int timespec_get(struct timespec* ts, int base) {
    if (base != TIME_UTC || clock_gettime(CLOCK_REALTIME, ts) != 0) {
        return 0;
    }
    return base;
}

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
//
// A set of the system clock also cancels every real-time timerfd armed with
// TFD_TIMER_CANCEL_ON_SET, which is how a program hears of it. So here: while
// such a timer is armed, a change of the offset makes it readable, and its
// next read fails with ECANCELED, as the kernel's would.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdatomic.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/timerfd.h>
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

// The timers that hear of a set clock: each fd, and whether a set has come
// since it was armed.
enum { kWatched = 8 };
static atomic_int watched[kWatched] = {-1, -1, -1, -1, -1, -1, -1, -1};
static atomic_int cancelled[kWatched];
static pthread_once_t watcher_once = PTHREAD_ONCE_INIT;
static int (*real_timerfd_settime)(int, int, const struct itimerspec*, struct itimerspec*);
static ssize_t (*real_read)(int, void*, size_t);

static void* watch_offset(void* unused) {
    (void)unused;
    int64_t last = offset_ns();
    for (;;) {
        usleep(5000);
        const int64_t now = offset_ns();
        if (now == last) {
            continue;
        }
        last = now;
        for (int i = 0; i < kWatched; ++i) {
            const int fd = atomic_load(&watched[i]);
            if (fd >= 0) {
                atomic_store(&cancelled[i], 1);
                // Due at once: readable, as a cancelled timer is.
                const struct itimerspec due = {{0, 0}, {0, 1}};
                real_timerfd_settime(fd, TFD_TIMER_ABSTIME, &due, NULL);
            }
        }
    }
    return NULL;
}

static void start_watcher(void) {
    pthread_t thread;
    pthread_create(&thread, NULL, watch_offset, NULL);
    pthread_detach(thread);
}

int timerfd_settime(int fd, int flags, const struct itimerspec* value, struct itimerspec* old) {
    if (real_timerfd_settime == NULL) {
        real_timerfd_settime = (int (*)(int, int, const struct itimerspec*, struct itimerspec*))
            dlsym(RTLD_NEXT, "timerfd_settime");
    }
    if (offset_ns() == 0 && shift == NULL) {
        return real_timerfd_settime(fd, flags, value, old);
    }
    int slot = -1;
    for (int i = 0; i < kWatched; ++i) {
        if (atomic_load(&watched[i]) == fd) {
            slot = i;
        }
    }
    if ((flags & TFD_TIMER_CANCEL_ON_SET) != 0) {
        for (int i = 0; slot < 0 && i < kWatched; ++i) {
            int free_fd = -1;
            if (atomic_compare_exchange_strong(&watched[i], &free_fd, fd)) {
                slot = i;
            }
        }
        if (slot >= 0) {
            atomic_store(&cancelled[slot], 0);
        }
        pthread_once(&watcher_once, start_watcher);
    } else if (slot >= 0 && atomic_load(&cancelled[slot]) == 0) {
        atomic_store(&watched[slot], -1);  // armed again without it
    }
    return real_timerfd_settime(fd, flags, value, old);
}

ssize_t read(int fd, void* buffer, size_t size) {
    if (real_read == NULL) {
        real_read = (ssize_t (*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    }
    for (int i = 0; fd >= 0 && i < kWatched; ++i) {
        if (atomic_load(&watched[i]) == fd && atomic_exchange(&cancelled[i], 0) == 1) {
            real_read(fd, buffer, size);  // the expiry that made it readable
            errno = ECANCELED;
            return -1;
        }
    }
    return real_read(fd, buffer, size);
}

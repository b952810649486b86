// Catches changes to the environment made while another thread may read it.
// setenv and its kin rewrite the process's one environment array without a
// lock that readers take, so a getenv on another thread (name resolution in
// a worker, the toolkit's or the engine's own threads) can read freed or
// half-written memory. Loaded with LD_PRELOAD by an end-to-end test, this
// shim stands in for those functions, counts the threads alive in the
// process, and writes one line per change made while another one lives
// ("<function> <variable> while <n> threads besides the main one live") to the file named by
// ZELVANI_ENVIRONMENT_GUARD_LOG. A thread counts from its creation until its
// start routine has returned (a joined start-up helper does not count).
// Threads that libraries start as they load, before the program's own code
// runs, do not count: nothing the program does can come before them (the
// engine's allocator starts one, which reads no environment).
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int log_fd = -1;
std::atomic<bool> program_started { false };
std::atomic<int> other_threads { 0 };

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void check(const char* function, const char* variable)
{
    const int others = other_threads.load();
    if (others == 0 || log_fd < 0)
        return;
    const char* name = variable ? variable : "-";
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%s %.*s while %d threads besides the main one live\n",
                                     function, static_cast<int>(std::strcspn(name, "=")), name, others);
    if (length > 0)
        (void)!write(log_fd, line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

struct Start {
    void* (*routine)(void*);
    void* argument;
};

// Counts down however the thread leaves its routine, pthread_exit included
// (it unwinds the stack).
struct Alive {
    ~Alive() { --other_threads; }
};

void* run_counted(void* data)
{
    const Start start = *static_cast<Start*>(data);
    delete static_cast<Start*>(data);
    const Alive alive;
    return start.routine(start.argument);
}

__attribute__((constructor)) void open_log()
{
    if (const char* path = std::getenv("ZELVANI_ENVIRONMENT_GUARD_LOG"))
        log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // The engine's helper processes must not load the shim too. Nothing but
    // this thread runs yet.
    real<int (*)(const char*)>("unsetenv")("LD_PRELOAD");
    real<int (*)(const char*)>("unsetenv")("ZELVANI_ENVIRONMENT_GUARD_LOG");
}

} // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument)
{
    static const auto create = real<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>(
        "pthread_create");
    if (!program_started)
        return create(thread, attributes, routine, argument);
    auto* start = new Start { routine, argument };
    ++other_threads;
    const int result = create(thread, attributes, run_counted, start);
    if (result != 0) {
        --other_threads;
        delete start;
    }
    return result;
}

// The C library calls the program's constructors and main from here, once
// every library has loaded.
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end)
{
    program_started = true;
    return real<int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(), void (*)(), void*)>(
        "__libc_start_main")(main, argc, argv, init, fini, rtld_fini, stack_end);
}

// A call that changes nothing (unsetting a variable that is not set, setting
// one that is set without overwriting) only reads, as getenv does: the
// toolkit makes such calls while other threads run.
int setenv(const char* name, const char* value, int overwrite)
{
    if (overwrite || !std::getenv(name))
        check("setenv", name);
    return real<int (*)(const char*, const char*, int)>("setenv")(name, value, overwrite);
}

int unsetenv(const char* name)
{
    if (std::getenv(name))
        check("unsetenv", name);
    return real<int (*)(const char*)>("unsetenv")(name);
}

int putenv(char* assignment)
{
    check("putenv", assignment);
    return real<int (*)(char*)>("putenv")(assignment);
}

int clearenv()
{
    check("clearenv", nullptr);
    return real<int (*)()>("clearenv")();
}

} // extern "C"

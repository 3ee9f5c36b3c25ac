// Linked into the test programs that ThreadSanitizer does not run: a test
// there that starts a thread or a process fails, naming the file suffix that
// puts it where ThreadSanitizer sees it. Each function passes the call on to
// the definition it stands in front of (the sanitizer's, then the C library's).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>

namespace {

void refuse(const char* what) {
  ADD_FAILURE() << "this test starts " << what
                << ": only tests in files named *_threaded_test.cpp run under ThreadSanitizer, rename its file";
}

template <typename Fn>
Fn next_definition(Fn, const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*), void* argument) {
  refuse("a thread");
  static const auto next = next_definition(&pthread_create, "pthread_create");
  return next(thread, attributes, entry, argument);
}

pid_t fork() {
  refuse("a process");
  static const auto next = next_definition(&fork, "fork");
  return next();
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  refuse("a process");
  static const auto next = next_definition(&posix_spawn, "posix_spawn");
  return next(pid, path, actions, attributes, argv, envp);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  refuse("a process");
  static const auto next = next_definition(&posix_spawnp, "posix_spawnp");
  return next(pid, file, actions, attributes, argv, envp);
}

int system(const char* command) {
  refuse("a process");
  static const auto next = next_definition(&system, "system");
  return next(command);
}

FILE* popen(const char* command, const char* mode) {
  refuse("a process");
  static const auto next = next_definition(&popen, "popen");
  return next(command, mode);
}

}  // extern "C"

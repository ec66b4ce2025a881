/* A tool for the observer's tests: does to files what its arguments say,
 * in their order, and starts children and grandchildren that do the same.
 * Built twice, dynamic and static, from this file.
 *
 *   read PATH | write PATH | stat PATH | chdir PATH | openat DIR NAME
 *   rename FROM TO | unlink PATH
 *   child { WORDS } (a child that runs WORDS; waited for)
 *   bg { WORDS }    (the same, not waited for beyond its "ready" word)
 *   ready           (in a bg block: lets the parent go on)
 *   thread { WORDS }  (a thread of this process that runs WORDS; joined)
 *   pid FILE        (appends this process's id to FILE)
 *   exec PROGRAM ARG...   (the rest of the words)
 *   execp NAME ARG...     (the same, searched for on PATH)
 *   spawn PROGRAM ARG...  (the rest of the words, by posix_spawn; waited for)
 *   fopen MODE PATH | opendir PATH
 *   rawopen PATH    (opens PATH for reading by a bare system call)
 *   path DIRS       (sets PATH) | clearenv (empties the environment)
 *   onsig SIGNAL STATUS   (that signal ends the tool with STATUS)
 *   stop | raise SIGNAL | exit STATUS | _exit STATUS | spin | block
 *
 * Plain C on the C library only, so that the static build links anywhere.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static int exit_status_by_signal[65];
static int ready_fd = -1;

static void on_signal(int signal) {
  _exit(exit_status_by_signal[signal]);
}

static void read_file(const char* path) {
  char buffer[4096];
  int fd = open(path, O_RDONLY);
  if (fd < 0)
    return;
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

static void write_file(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return;
  if (write(fd, "x\n", 2) < 0) {
  }
  close(fd);
}

static void append_pid(const char* path) {
  char line[32];
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  int n = snprintf(line, sizeof line, "%d\n", (int)getpid());
  if (fd < 0)
    return;
  if (write(fd, line, (size_t)n) < 0) {
  }
  close(fd);
}

/* The index just past the "}" that closes the block opened at `open`. */
static int block_end(int argc, char** argv, int open) {
  int depth = 0;
  for (int i = open; i < argc; ++i) {
    if (strcmp(argv[i], "{") == 0)
      ++depth;
    else if (strcmp(argv[i], "}") == 0 && --depth == 0)
      return i + 1;
  }
  return argc;
}

static void run(int argc, char** argv, int from, int to);

struct block {
  int argc;
  char** argv;
  int from;
  int to;
};

static void* run_thread(void* arg) {
  struct block* b = arg;
  run(b->argc, b->argv, b->from, b->to);
  return NULL;
}

static void run(int argc, char** argv, int from, int to) {
  for (int i = from; i < to; ++i) {
    const char* word = argv[i];
    const char* arg = i + 1 < to ? argv[i + 1] : "";
    if (strcmp(word, "read") == 0) {
      read_file(arg);
      ++i;
    } else if (strcmp(word, "write") == 0) {
      write_file(arg);
      ++i;
    } else if (strcmp(word, "stat") == 0) {
      struct stat st;
      stat(arg, &st);
      ++i;
    } else if (strcmp(word, "rename") == 0) {
      rename(arg, i + 2 < to ? argv[i + 2] : "");
      i += 2;
    } else if (strcmp(word, "unlink") == 0) {
      unlink(arg);
      ++i;
    } else if (strcmp(word, "chdir") == 0) {
      if (chdir(arg) < 0)
        perror(arg);
      ++i;
    } else if (strcmp(word, "openat") == 0) {
      int dir = open(arg, O_RDONLY | O_DIRECTORY);
      int fd = openat(dir, i + 2 < to ? argv[i + 2] : "", O_RDONLY);
      if (fd >= 0)
        close(fd);
      if (dir >= 0)
        close(dir);
      i += 2;
    } else if (strcmp(word, "child") == 0 || strcmp(word, "bg") == 0) {
      int end = block_end(argc, argv, i + 1);
      int ready[2];
      if (pipe(ready) < 0)
        exit(2);
      pid_t pid = fork();
      if (pid == 0) {
        close(ready[0]);
        ready_fd = ready[1];
        run(argc, argv, i + 2, end - 1);
        _exit(0);
      }
      close(ready[1]);
      if (pid > 0 && word[0] == 'c') {
        waitpid(pid, NULL, 0);
      } else {
        char byte;
        if (read(ready[0], &byte, 1) < 0) {
        }
      }
      close(ready[0]);
      i = end - 1;
    } else if (strcmp(word, "thread") == 0) {
      int end = block_end(argc, argv, i + 1);
      struct block b = {argc, argv, i + 2, end - 1};
      pthread_t thread;
      if (pthread_create(&thread, NULL, run_thread, &b) != 0)
        exit(2);
      pthread_join(thread, NULL);
      i = end - 1;
    } else if (strcmp(word, "pid") == 0) {
      append_pid(arg);
      ++i;
    } else if (strcmp(word, "exec") == 0 || strcmp(word, "execp") == 0) {
      argv[to] = NULL;
      if (word[4] == 'p')
        execvp(arg, argv + i + 1);
      else
        execv(arg, argv + i + 1);
      perror(arg);
      _exit(127);
    } else if (strcmp(word, "spawn") == 0) {
      argv[to] = NULL;
      pid_t pid;
      if (posix_spawn(&pid, arg, NULL, NULL, argv + i + 1, environ) == 0)
        waitpid(pid, NULL, 0);
      else
        fprintf(stderr, "observed tool: cannot spawn %s\n", arg);
      return;
    } else if (strcmp(word, "fopen") == 0) {
      FILE* f = fopen(i + 2 < to ? argv[i + 2] : "", arg);
      if (f != NULL)
        fclose(f);
      i += 2;
    } else if (strcmp(word, "opendir") == 0) {
      DIR* dir = opendir(arg);
      if (dir != NULL)
        closedir(dir);
      ++i;
    } else if (strcmp(word, "rawopen") == 0) {
      long fd = syscall(SYS_openat, AT_FDCWD, arg, O_RDONLY);
      if (fd >= 0)
        close((int)fd);
      ++i;
    } else if (strcmp(word, "path") == 0) {
      setenv("PATH", arg, 1);
      ++i;
    } else if (strcmp(word, "clearenv") == 0) {
      clearenv();
    } else if (strcmp(word, "onsig") == 0) {
      int signal = atoi(arg);
      exit_status_by_signal[signal] = atoi(i + 2 < to ? argv[i + 2] : "0");
      struct sigaction action;
      memset(&action, 0, sizeof action);
      action.sa_handler = on_signal;
      sigaction(signal, &action, NULL);
      i += 2;
    } else if (strcmp(word, "ready") == 0) {
      if (ready_fd >= 0 && write(ready_fd, "r", 1) < 0) {
      }
    } else if (strcmp(word, "stop") == 0) {
      raise(SIGSTOP);
    } else if (strcmp(word, "raise") == 0) {
      raise(atoi(arg));
      ++i;
    } else if (strcmp(word, "exit") == 0) {
      exit(atoi(arg));
    } else if (strcmp(word, "_exit") == 0) {
      _exit(atoi(arg));
    } else if (strcmp(word, "spin") == 0) {
      for (volatile unsigned long n = 0;; ++n) {
      }
    } else if (strcmp(word, "block") == 0) {
      for (;;)
        pause();
    } else {
      fprintf(stderr, "observed tool: unknown word %s\n", word);
      exit(2);
    }
  }
}

int main(int argc, char** argv) {
  run(argc, argv, 1, argc);
  return 0;
}

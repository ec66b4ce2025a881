/* The tool of bench/observe-bench.sh, run with and without kelt-observe:
 *   sheets DIR N   opens DIR/S0.1 ... DIR/S<N-1>.1, reads each whole and
 *                  checksums it, as a netlister reads its sheets
 *   compute N      N rounds of arithmetic without a single file call
 * Prints the checksum, so the work cannot be left out.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static uint64_t checksum(uint64_t hash, const unsigned char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    hash = (hash ^ bytes[i]) * 1099511628211u;
  return hash;
}

int main(int argc, char** argv) {
  uint64_t hash = 14695981039346656037u;
  if (argc == 4 && strcmp(argv[1], "sheets") == 0) {
    const long count = atol(argv[3]);
    unsigned char buffer[8192];
    char path[4096];
    for (long i = 0; i < count; ++i) {
      snprintf(path, sizeof path, "%s/S%ld.1", argv[2], i);
      const int fd = open(path, O_RDONLY);
      if (fd < 0) {
        perror(path);
        return 1;
      }
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0)
        hash = checksum(hash, buffer, (size_t)n);
      close(fd);
    }
  } else if (argc == 3 && strcmp(argv[1], "compute") == 0) {
    const long rounds = atol(argv[2]);
    for (long i = 0; i < rounds; ++i)
      hash = (hash ^ (uint64_t)i) * 1099511628211u + (hash >> 29);
  } else {
    fprintf(stderr, "usage: %s sheets DIR N | compute N\n", argv[0]);
    return 2;
  }
  printf("%016llx\n", (unsigned long long)hash);
  return 0;
}

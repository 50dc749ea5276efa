/* Preloaded into a benchmarked program: when the program ends normally, copies the lines of
   /proc/self/smaps_rollup to the file named by TABLEGROWTH_BENCH_SMAPS, so the benchmark can
   tell the program's own memory (anonymous: heap and stacks) from the shared libraries'.
   It also keeps the C library from handing freed heap back to the system, so the figure at
   the end is the run's high-water mark. */
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void keepFreedHeap(void) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

__attribute__((destructor)) static void copySmapsRollup(void) {
    const char* path = getenv("TABLEGROWTH_BENCH_SMAPS");
    if (!path) return;
    FILE* in = fopen("/proc/self/smaps_rollup", "r");
    FILE* out = fopen(path, "w");
    if (in && out) {
        char line[256];
        while (fgets(line, sizeof line, in)) fputs(line, out);
    }
    if (in) fclose(in);
    if (out) fclose(out);
}

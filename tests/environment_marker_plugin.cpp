// A shared object that leaves a mark when something loads it: the file named by
// TABLEGROWTH_TEST_MARK is created. The tests point the client library's plugin variables at
// it to show that the tool never loads it.

#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void leaveMark() {
    if (const char* path = std::getenv("TABLEGROWTH_TEST_MARK")) {
        if (FILE* mark = std::fopen(path, "w")) std::fclose(mark);
    }
}

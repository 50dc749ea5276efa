/* Holds a file open until told to let go, sharing it as editors and sync clients do (read,
   write and delete), or, with "reader", as most programs open a file to read it (sharing
   reading and writing, not its deletion).
   Usage: hold_open FILE READY RELEASE [share-all|reader]
   Creates READY once the file is held, and lets go once RELEASE exists (or after two minutes,
   so that a check that failed leaves no holder behind). */
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 && argc != 5) return 2;
    const int reader = argc == 5 && wcscmp(argv[4], L"reader") == 0;
    HANDLE held = CreateFileW(argv[1], reader ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                              reader ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                     : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (held == INVALID_HANDLE_VALUE) return 1;
    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    for (int waited = 0; waited < 120000; waited += 20) {
        if (GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(20);
    }
    CloseHandle(held);
    return 0;
}

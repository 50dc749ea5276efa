/* Holds a file open until killed, sharing it as editors and sync clients do (read, write and
   delete), or, with "reader", for three seconds as most programs open a file to read it
   (sharing reading and writing, not its deletion).
   Usage: hold_open FILE READY [share-all|reader]   (creates READY once the file is held) */
#include <windows.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) return 2;
    const int reader = argc == 4 && wcscmp(argv[3], L"reader") == 0;
    HANDLE held = CreateFileW(argv[1], reader ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                              reader ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                     : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (held == INVALID_HANDLE_VALUE) return 1;
    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    Sleep(reader ? 3000 : 60000);
    CloseHandle(held);
    return 0;
}

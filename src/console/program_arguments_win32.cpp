#include "console/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "windows/system_text.h"

namespace tablegrowth {

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        // Only when out of memory: the ANSI arguments are the best there is.
        if (argc <= 1) return {};
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8From(wide[i]));
    LocalFree(wide);
    return arguments;
}

}  // namespace tablegrowth

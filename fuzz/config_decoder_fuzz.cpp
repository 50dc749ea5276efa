// libFuzzer entry: any bytes as the content of app.yml. The decoder must return (success or
// a failure text) without crashing, leaking, hanging or tripping a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "configuration/config_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tablegrowth::Config config;
    (void)tablegrowth::decodeConfig(std::string_view(reinterpret_cast<const char*>(data), size),
                                    config);
    return 0;
}

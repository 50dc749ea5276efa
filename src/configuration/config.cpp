/*
 * Loads app.yml into the global config and only logs failures. When the file is unreadable, the
 * content stays empty and is still decoded, and a decode failure is logged as well.
 */
#include "configuration/config.h"

#include <string>

#include "configuration/config_decoder.h"
#include "files/whole_file.h"
#include "console/log.h"

namespace tablegrowth {

Config config;

void loadConfig() {
    loadConfigFrom("app.yml");
}

void loadConfigFrom(const std::string& path) {
    std::string content;
    if (auto read = readWholeFile(path)) {
        content = std::move(*read);
    } else {
        logLine("错误读取文件: " + read.error().message);
    }
    if (auto decoded = decodeConfig(content, config); !decoded) {
        logLine("无法解析YAML: " + decoded.error().message);
    }
}

}  // namespace tablegrowth

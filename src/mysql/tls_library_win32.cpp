#include "mysql/tls_library.h"

namespace tablegrowth {

// Schannel reads no configuration file and takes the trusted CAs from the system's store.
void prepareTlsLibrary() {}

SystemCas systemCas() {
    return {};
}

}  // namespace tablegrowth

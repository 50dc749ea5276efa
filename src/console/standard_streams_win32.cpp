/*
 * The Windows guardStandardStreams has an empty body, so calling it changes nothing.
 */
#include "console/standard_streams.h"

namespace tablegrowth {

void guardStandardStreams() {}

}  // namespace tablegrowth

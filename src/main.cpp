// tablegrowth: counts the rows of every base table of one MySQL schema and records each
// table's daily growth in the table `datastat` of that schema. Reads app.yml from the
// working directory; takes no arguments. Exit status 0 after a completed run, 1 after a
// database failure or when its output could not be written.

#include "configuration/config.h"
#include "console/standard_streams.h"
#include "statistics/census.h"

int main() {
    tablegrowth::guardStandardStreams();
    tablegrowth::loadConfig();
    tablegrowth::recordGrowth();
    return 0;
}

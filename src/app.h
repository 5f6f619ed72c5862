#pragma once

namespace versalume {

class Library;
class Settings;

// Start-up: turns the command line into normal operation or the self-test and
// returns the process's exit code. argv must outlive the call.
int main(int argc, char** argv);

// The installation check run by "--selftest": prints its report to standard
// output and returns 0 when a verse could be projected, 1 otherwise.
int _selftest(Library& library, Settings& settings);

} // namespace versalume

#pragma once

namespace versalume {

// Start-up: turns the command line into normal operation or the self-test and
// returns the process's exit code. argv must outlive the call.
int main(int argc, char** argv);

} // namespace versalume

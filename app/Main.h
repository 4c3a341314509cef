#pragma once

namespace zx::app {

// Creates the application object and runs the start-up sequence, then the
// event loop. Returns the process exit code.
int run(int argc, char *argv[]);

} // namespace zx::app

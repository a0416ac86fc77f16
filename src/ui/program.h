#pragma once
namespace tempiro {
// Runs Tempiro with its command line; returns the exit status.
int run_program(int argc, char** argv);
} // namespace tempiro

#pragma once
// The engine operation that a benchmark runner's arguments name.

// Runs OP with its arguments (argv[1] is OP: split, join, checksum, compare,
// or "reports N", which makes only the N progress reports of a run) on TolvaneEngine and prints the
// result of a checksum or compare on standard output and the operation's own
// time on standard error as "execute-seconds S". Returns the exit code: 2
// for arguments it doesn't know. Exceptions pass.
int RunOperation(int argc, char** argv);

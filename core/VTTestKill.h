#pragma once

// Crash points for tests: the environment variable VORTANA_TEST_KILL_AT=<point>[:<n>] ends the process
// at once with _exit(137) (what a shell reports for SIGKILL) the n-th time (default: the first) the
// named point is passed. Nothing is flushed, no destructor runs: the files are left as a power cut or
// a kill would leave them. The variable is read once; without it every call costs one comparison.
//
// VORTANA_TEST_HOLD_AT=<point> instead stops there: the process writes "held <point>" on standard output
// and waits until its standard input ends (a second program can then be tried beside it).
//
// Points of the data folder:
//   swap-prepared   the new database files of a restore or compaction are complete, no journal yet
//   swap-journal    the swap journal is written, no file renamed yet
//   swap-rename     after each rename of a swap (":2" is after the second)
//   swap-renamed    every file renamed, the journal not yet removed
//   cli-locked      the command line holds the data folder's lock, before the command runs
//   import-commit   a food file's import has written its ingredients and its food, before its
//                   transaction commits
//   server-locked   a server session holds its lock on the data, before anything else is done on it
//   new-code        a library has picked the code of a new document, before anything of it is stored
//   commit-file-synced
//                   inside SQLite's commit of a transaction over several database files, after the
//                   n-th database file has been written and synced (the others not yet)
namespace VTTestKill {

void at(const char *point);

// Installs the SQLite-level points (commit-file-synced) when the variable names one; called before a
// connection opens. Does nothing otherwise.
void installSqliteHooks();

} // namespace VTTestKill

// Starting a program of the tests and collecting what it printed.
#pragma once

#include <windows.h>

#include <string>

// Runs a command line to its end; returns what it printed (stdout and stderr together). A
// program still running after limitMs is stuck: it is stopped, with the exit code ProcessStuck.
constexpr unsigned long NoTimeLimit = 0xFFFFFFFF;
constexpr unsigned long ProcessStuck = 0xDEAD0001;
std::string RunProcess(const std::string& commandLine, unsigned long* exitCode, unsigned long limitMs = NoTimeLimit);
// The same for a command line in any language.
std::string RunProcessWide(const std::wstring& commandLine, unsigned long* exitCode,
                           unsigned long limitMs = NoTimeLimit);
// The same with input on the program's standard input, a pipe that ends after it (null: this
// program's own standard input).
std::string RunProcessAnswering(const std::wstring& commandLine, const std::string* input, unsigned long* exitCode,
                                unsigned long limitMs = NoTimeLimit);

// Starts a program in folder with its standard handles on NUL, so that it never holds the
// output of whoever runs this program open, and leaves it running; false when it cannot start.
bool StartQuietly(const std::wstring& commandLine, const std::wstring& folder, PROCESS_INFORMATION* process);

// Keeps this program's standard handles from the programs it starts, which get theirs
// explicitly: none of them, nor anything they leave running, holds the output of whoever runs
// this program (ctest) open. Called first thing by every test program.
void KeepStandardHandlesToOneself();

// The full path of the running program, and its folder, in the ANSI code page (for the A calls
// and narrow command lines; the wide forms are OwnProgramPath and OwnFolder of the game host).
std::string ProgramPath();
std::string BinaryFolder();
